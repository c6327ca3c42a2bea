"""The crosshairs: two crosshairs of small white parts and the weapons that use the second one.
Neither has a centre dot, so the screen's middle pixel stays the world's."""

from .formats import write_json, write_png

CROSSHAIRS = {
    "1": {
        "left": {"sprite": "bar_h", "offset": [4, 0], "size": [10, 2]},
        "up": {"sprite": "bar_v", "offset": [0, 4], "size": [2, 10]},
        "down": {"sprite": "bar_v", "offset": [0, 4], "size": [2, 10]},
    },
    "2": {
        "leftUp": ["corner", [6, 6], [6, 6]],
        "leftDown": ["corner", [6, 6], [6, 6]],
    },
}
# The shotgun and the rocket launcher show the corners; every other weapon crosshair 1.
WEAPONS = {"Weapon2": 2, "Weapon50": 2}


def white(x, y):
    return (255, 255, 255, 230)


def corner(x, y):
    return (255, 255, 255, 230) if x < 2 or y < 2 else (0, 0, 0, 0)


def write_crosshairs(root):
    folder = root / "ui" / "crosshairs"
    write_json(folder / "crosshairs.json", {"crosshairs": CROSSHAIRS, "weapons": WEAPONS})
    write_png(folder / "bar_h.png", 10, 2, white)
    write_png(folder / "bar_v.png", 2, 10, white)
    write_png(folder / "corner.png", 6, 6, corner)
