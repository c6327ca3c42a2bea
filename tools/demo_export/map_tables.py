"""The tables shared by all maps: scenes, modes and post-process profiles."""

from .formats import write_json


def write_map_tables(root):
    maps = root / "maps"
    write_json(maps / "scenes.json", {
        "arena": {"short": "Demo Arena", "gravity": -11.0},
        "lobby": {"short": "Lobby"},
    })
    write_json(maps / "modes.json", {"TeamFight": ["arena"], "Survival": ["arena"]})
    write_json(maps / "postprocess.json", {
        "DefaultGraphics": {
            "Bloom": {"enabled": True, "intensity": 1.5, "threshold": 1.1, "diffusion": 7.0},
            "ColorGrading": {"enabled": True, "saturation": 5.0, "contrast": 5.0},
        },
        "Menu_Custom": {
            "Bloom": {"intensity": 2.0, "threshold": 0.9},
            "ColorGrading": {"temperature": 8.0, "brightness": 4.0},
            "LensDistortion": {"intensity": -12.0},
        },
        "arena": {
            "AmbientOcclusion": {"enabled": True, "active": True},
            "Bloom": {"enabled": True, "intensity": 2.0, "threshold": 1.0, "diffusion": 6.0},
            "ChromaticAberration": {"active": True, "intensity": 0.15},
            "ColorGrading": {"temperature": 6.0, "hueShift": 0.0, "saturation": 10.0, "contrast": 8.0, "brightness": 0.0},
            "MotionBlur": {"enabled": False, "shutterAngle": 180.0, "sampleCount": 8},
            "LensDistortion": None,
        },
    })
