"""What the front end's layout screens share: the demo atlas and dot font, and writing a screen
with its strings merged into ui/strings_en-gb.json (which other screen writers fill too)."""

import json

from .formats import write_json
from .ui import ATLAS_SIZE, ATLAS_SPRITES, FONT_PAGE, Screen, atlas_pixel, bitmap_font, font_page_pixel


def screen_with_demo_art(name):
    screen = Screen(name)
    screen.atlases["Demo"] = {"png": "demo_atlas.png", "sprites": ATLAS_SPRITES}
    screen.fonts["Dots"] = bitmap_font("dots_font.png")
    screen.filters.update({"dots_font.png": 0, "demo_atlas.png": 1})
    screen.images["demo_atlas.png"] = (ATLAS_SIZE, ATLAS_SIZE, atlas_pixel)
    screen.images["dots_font.png"] = (FONT_PAGE[0], FONT_PAGE[1], font_page_pixel)
    return screen


def write_screen(root, screen):
    ui_root = root / "ui"
    screen.write(ui_root)
    path = ui_root / "strings_en-gb.json"
    strings = json.loads(path.read_text()) if path.exists() else {}
    strings.update(screen.strings)
    write_json(path, strings)
