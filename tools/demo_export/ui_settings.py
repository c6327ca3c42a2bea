"""The lobby's settings window (ui/settings/, root "SettingsPanel") with the nodes the game looks up by name:
tab buttons and panels, the audio and camera options, the graphics toggles and choosers, the key list with its
rebinding windows; its strings join ui/strings_en-gb.json, and ui/keys/ holds key-cap pictures for every key bound by
default and a few more (the others show their text label).
"""

import json

from .formats import write_json, write_png
from .ui import (ATLAS_SIZE, ATLAS_SPRITES, DOTS, FONT_PAGE, SLICED, Screen, atlas_pixel, bitmap_font, box,
                 font_page_pixel, label, sprite, widget)

# Key-cap pictures: name -> (width, height).
KEY_CAPS = {"Alpha1": (32, 32), "Alpha2": (32, 32), "Alpha3": (32, 32), "Alpha4": (32, 32), "Alpha5": (32, 32),
            "Alpha6": (32, 32), "W": (32, 32), "A": (32, 32), "S": (32, 32), "D": (32, 32), "R": (32, 32), "V": (32, 32),
            "Space": (96, 32), "MouseLeft": (32, 40), "MouseRight": (32, 40), "MouseMove": (32, 40),
            "MouseWheel": (32, 40), "Escape": (48, 32)}

STRINGS = {"SETTINGS_TITLE": "Settings", "SETTINGS_BACK": "Back"}

TABS = ["TabSetting", "TabMultimedia", "TabGraphics", "TabRebind", "TabControls"]
TAB_TITLES = {"TabSetting": "Game", "TabMultimedia": "Media", "TabGraphics": "Video", "TabRebind": "Keys",
              "TabControls": "Pad"}


# What each cap shows, in the dot font's glyphs.
KEY_CAP_TEXT = {"Alpha1": "1", "Alpha2": "2", "Alpha3": "3", "Alpha4": "4", "Alpha5": "5", "Alpha6": "6", "Space": "SPACE",
                "MouseLeft": "L", "MouseRight": "R", "MouseMove": "M", "MouseWheel": "W", "Escape": "ESC"}
CAP_DOT = 2  # texels per dot of the cap's text


def key_cap_pixel(width, height, text):
    """A light cap with a dark rim and its text in dark dots, centred."""
    text_w = len(text) * 4 * CAP_DOT - CAP_DOT
    left, top = (width - text_w) // 2, (height - 5 * CAP_DOT) // 2

    def pixel(x, y):
        if min(x, y, width - 1 - x, height - 1 - y) < 2:
            return (40, 40, 48, 255)
        column, row = (x - left) // CAP_DOT, (y - top) // CAP_DOT
        glyph, dx = divmod(column, 4)
        if x >= left and y >= top and glyph < len(text) and dx < 3 and row < 5:
            if DOTS[text[glyph]].split("|")[row][dx] == "#":
                return (30, 30, 40, 255)
        return (225, 225, 232, 255)

    return pixel


def text(screen, name, parent, pos, words, size=16, key="", w=10, h=10, depth=6):
    return screen.node(name, parent, pos=pos, widget=widget(w, h, depth=depth), label=label(words, "Dots", size, key=key))


def button(screen, name, parent, pos, w, h, depth=4, words=None):
    node = screen.node(name, parent, pos=pos, widget=widget(w, h, depth=depth), sprite=sprite("Demo", "button", SLICED),
                       collider=box(w, h), button={})
    if words:
        text(screen, name + "Label", node, (0, 0), words, depth=depth + 1)
    return node


def check_box(screen, parent, pos):
    box_node = button(screen, "CheckBox", parent, pos, 28, 28, depth=4)
    screen.node("check", box_node, widget=widget(16, 16, depth=5), sprite=sprite("Demo", "thumb"))
    return box_node


def slider(screen, parent, pos, value):
    bar = screen.node("Slider", parent, pos=pos, widget=widget(200, 12, depth=4), sprite=sprite("Demo", "bar", SLICED),
                      collider=box(200, 24))
    thumb = screen.node("Thumb", bar, widget=widget(12, 20, depth=5), sprite=sprite("Demo", "thumb"))
    screen.nodes[bar]["slider"] = {"value": value, "thumb": thumb}
    return bar


def chooser(screen, name, parent, pos, title):
    group = screen.node(name, parent, pos=pos)
    text(screen, name + "_Title", group, (-150, 0), title)
    button(screen, "PrevAudioButton", group, (-60, 0), 32, 32)
    text(screen, "MusicName_Label", group, (20, 0), "-")
    button(screen, "NextAudioButton", group, (100, 0), 32, 32)
    for variant in ("Classic", "Modern", "Ambient"):
        text(screen, variant, group, (0, -24), variant)
    return group


def toggle(screen, name, parent, pos, title, label_name=None):
    node = screen.node(name, parent, pos=pos)
    check_box(screen, node, (-130, 0))
    text(screen, label_name or name + "_Label", node, (0, 0), title)
    return node


def general_panel(screen, panel):
    invert = screen.node("InvertCamCont", panel, pos=(-250, 150))
    check_box(screen, invert, (0, 0))
    text(screen, "InvertLabel", invert, (120, 0), "Invert Y")
    for y, name, title in ((80, "MusicCont", "Music"), (10, "SoundFXCont", "Sound")):
        container = screen.node(name, panel, pos=(-250, y))
        check_box(screen, container, (0, 0))
        text(screen, name + "Title", container, (90, 0), title)
        slider(screen, container, (280, 0), 0.5)
        text(screen, "Amound_Label", container, (420, 0), "50")
    for y, name, title in ((-60, "FirstPerson_settings", "Mouse"), (-130, "FOV", "View")):
        container = screen.node(name, panel, pos=(-250, y))
        text(screen, name + "Title", container, (90, 0), title)
        slider(screen, container, (280, 0), 0.5)
        text(screen, "Amound_Label", container, (420, 0), "50")
    for name in ("ChatCont", "ThirdPerson_settings", "BrightnessCont"):
        text(screen, name, panel, (250, -200), name)


def graphics_panel(screen, panel):
    for name in ("ToggleGroup_Resolution", "Toggle_ScreenMode", "PopupList_Cont"):
        text(screen, name, panel, (0, 200), name)
    left = screen.node("GraphicsLeft", panel, pos=(-200, 150))
    chooser(screen, "ToggleGroup_AntiAlising", left, (0, 0), "AA")
    toggle(screen, "Toggle_Blur", left, (0, -100), "Blur")
    toggle(screen, "Toggle_Bloom", left, (0, -200), "Bloom")
    toggle(screen, "Toggle_VSync", left, (0, -300), "VSync")
    right = screen.node("GraphicsRight", panel, pos=(220, 150))
    toggle(screen, "Toggle_Aberration", right, (0, 0), "Aberration", label_name="AberrationCheckBox_Label")
    chooser(screen, "ToggleGroup_FPS", right, (0, -200), "FPS")


def rebind_windows(screen, panel):
    applyer = screen.node("KeyMappingNewButtonApplyerView (OFF)", panel,
                          panel={"alpha": 1.0, "depth": 5}, widget=widget(420, 220, depth=0),
                          sprite=sprite("Demo", "window", SLICED))
    normal = screen.node("ChangeButtonWindow_Normal", applyer)
    text(screen, "PressLabel", normal, (0, 40), "Press a key", size=24)
    used = screen.node("ChangeButtonWindow_Used", applyer)
    text(screen, "Label_category", used, (-60, 50), "-", size=24)
    text(screen, "Label_action", used, (60, 50), "-", size=24)
    button(screen, "btn_apply", used, (-80, -50), 120, 40, words="Swap")
    button(screen, "btn_cancel", used, (80, -50), 120, 40, words="Cancel")
    defaults = screen.node("Default_Settings_window (OFF)", panel, panel={"alpha": 1.0, "depth": 6},
                           widget=widget(420, 220, depth=0), sprite=sprite("Demo", "window", SLICED))
    text(screen, "DefaultsLabel", defaults, (0, 40), "Reset keys?", size=24)
    button(screen, "btn_apply", defaults, (-80, -50), 120, 40, words="Reset")
    button(screen, "btn_cancel", defaults, (80, -50), 120, 40, words="Cancel")


def rebind_panel(screen, panel):
    tabs = screen.node("KeyMappingTabView", panel, pos=(-300, 230))
    for name in ("bg_selected", "bg_not_selected"):
        background = screen.node(name, tabs, widget=widget(140, 30, depth=3), sprite=sprite("Demo", "panel", SLICED))
        text(screen, "NameLabel", background, (0, 0), "-")
    text(screen, "ScrollBar", panel, (430, 0), "|")
    button(screen, "btn_Default_Settings_active", panel, (300, 230), 160, 32, words="Defaults")
    row = screen.node("KeyActionView", panel, pos=(0, 170), widget=widget(600, 40, depth=3),
                      sprite=sprite("Demo", "panel", SLICED), collider=box(600, 40), button={})
    text(screen, "ActionLabel", row, (-180, 0), "-")
    text(screen, "ButtonLabel", row, (160, 0), "-")
    scaler = screen.node("ButtonIconScaler", row, pos=(160, 0))
    screen.node("ButtonIcon", scaler, widget=widget(32, 32, depth=5), sprite=sprite("Demo", "thumb"))
    screen.node("state_CanChange", row, pos=(270, 0), widget=widget(12, 12, depth=4), sprite=sprite("Demo", "bar"))
    screen.node("state_CantChange", row, pos=(270, 0), widget=widget(12, 12, depth=4), sprite=sprite("Demo", "arrow"))
    rebind_windows(screen, panel)


def settings_screen(screen):
    screen.atlases["Demo"] = {"png": "settings_atlas.png", "sprites": ATLAS_SPRITES}
    screen.fonts["Dots"] = bitmap_font("settings_font.png")
    screen.filters.update({"settings_font.png": 0, "settings_atlas.png": 1})
    screen.images["settings_atlas.png"] = (ATLAS_SIZE, ATLAS_SIZE, atlas_pixel)
    screen.images["settings_font.png"] = (FONT_PAGE[0], FONT_PAGE[1], font_page_pixel)
    screen.strings.update(STRINGS)

    root = screen.node("SettingsPanel", root={"manual_height": 768.0})
    window = screen.node("Window", root, panel={"alpha": 1.0, "depth": 1}, widget=widget(960, 620, depth=0),
                         sprite=sprite("Demo", "panel", SLICED))
    text(screen, "Header_Label", root, (0, 340), "Settings", size=24, key="SETTINGS_TITLE")
    back = button(screen, "BtnBack", window, (400, 270), 120, 40)
    text(screen, "BtnBackLabel", back, (0, 0), "Back", key="SETTINGS_BACK", depth=5)
    table = screen.node("TabsTable", window, pos=(-470, 270))
    for tab in TABS:
        tab_button = button(screen, tab, table, (0, 0), 90, 36)
        screen.node("SelectedBG (OFF)", tab_button, widget=widget(90, 4, depth=5), sprite=sprite("Demo", "bar"),
                    pos=(0, -20))
        text(screen, tab + "Title", tab_button, (0, 0), TAB_TITLES[tab], depth=5)
    panels = screen.node("Panels", window, pos=(0, -30))
    fill = {"TabSetting": general_panel, "TabGraphics": graphics_panel, "TabRebind": rebind_panel}
    for tab in TABS[:4]:
        panel = screen.node(tab, panels)
        if tab in fill:
            fill[tab](screen, panel)
        else:
            text(screen, "MultimediaLabel", panel, (0, 0), "No media options", size=24)


def write_ui_settings(root):
    ui_root = root / "ui"
    screen = Screen("settings")
    settings_screen(screen)
    screen.write(ui_root)
    strings_file = ui_root / "strings_en-gb.json"
    strings = json.loads(strings_file.read_text("utf-8")) if strings_file.exists() else {}
    strings.update(screen.strings)
    write_json(strings_file, strings)
    for name, (width, height) in KEY_CAPS.items():
        write_png(ui_root / "keys" / ("kb_%s.png" % name), width, height,
                  key_cap_pixel(width, height, KEY_CAP_TEXT.get(name, name)))
