"""The tables shared by all maps: scenes and modes (the post-process profiles are postprocess.py's)."""

from .formats import write_json


def write_map_tables(root):
    maps = root / "maps"
    write_json(maps / "scenes.json", {
        "arena": {"short": "Demo Arena", "gravity": -11.0},
        "lobby": {"short": "Lobby"},
    })
    write_json(maps / "modes.json", {"TeamFight": ["arena"], "Survival": ["arena"]})
