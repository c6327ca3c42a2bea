"""The in-match layout screens: "ingame" (the HUD, laid out for touch as the imported game's is, with the pause
panel), "arenapart" (the Arena labels), "results" (the Arena end), "pause" (the settings window the pause panel
opens) and "cursor" (the cursor picture), with every node name the game looks up; the reload spinner's texture; the
weapons' icons.
"""

import math

from .formats import write_png
from .ui import FILLED, OVERFLOW, SLICED, Screen, box, label, sprite, widget
from .ui_screens import screen_with_demo_art, write_screen
from .ui_settings import settings_screen
from .weapons import WEAPONS

DARK = [0.08, 0.1, 0.14, 0.75]
GOLD = [1.0, 0.85, 0.3, 1.0]
TOGGLES = ["PrimaryToggle", "BackupToggle", "MelleToggle", "SpecialToggle", "SniperlToggle", "PremiumToggle"]
TIPS = ["Reload Tip", "Attack Tip", "Aim Tip"]
# Parts of the touch layout the desktop HUD hides, so the demo shows that they go.
TOUCH_ONLY = ["ModulesIcons", "GamepadTipRB", "GamepadTipLB", "WrongModuleLabel", "EndlessAmmo_Layout",
              "BackgroundBlockCoop", "EndlessAmmo_Layout "]
PAUSE_BUTTONS = [("BtnResume", "RESUME"), ("BtnTasks", "TASKS"), ("BtnArsenal", "ARSENAL"),
                 ("BtnSettings", "SETTINGS"), ("BtnQuit", "QUIT"), ("BtnFinish", "FINISH")]


def words(screen, name, parent, pos, caption, size=16, depth=6, colour=None, pivot=4):
    record = widget(10, 10, depth=depth, pivot=pivot, color=colour) if colour else widget(10, 10, depth=depth, pivot=pivot)
    return screen.node(name, parent, pos=pos, widget=record, label=label(caption, "Dots", size, overflow=OVERFLOW))


def panel(screen, name, parent, pos, size, colour=DARK, depth=1, kind="panel"):
    return screen.node(name, parent, pos=pos, widget=widget(size[0], size[1], depth=depth, color=colour),
                       sprite=sprite("Demo", kind, SLICED))


def button(screen, name, parent, pos, caption, size=(200, 48), depth=4):
    node = screen.node(name, parent, pos=pos, widget=widget(size[0], size[1], depth=depth),
                       sprite=sprite("Demo", "button", SLICED), collider=box(*size), button={})
    words(screen, name + "Label", node, (0, 0), caption, size=24, depth=depth + 1)
    return node


def spinner_pixel(x, y):
    """A ring of 64 x 64 texels, brighter clockwise from the top, so the wipe shows."""
    dx, dy = x + 0.5 - 32, y + 0.5 - 32
    if not 18 <= math.hypot(dx, dy) <= 30:
        return (0, 0, 0, 0)
    turn = (math.atan2(dx, -dy) / (2 * math.pi)) % 1.0
    return (255, int(150 + 100 * turn), 60, 255)


def icon_pixel(colour):
    def pixel(x, y):
        edge = min(x, y, 63 - x, 39 - y) < 3
        return (20, 20, 24, 255) if edge else colour

    return pixel


def notifications(screen, container):
    notes = screen.node("InGameNotifications", container, pos=(0, 0))
    words(screen, "WaveDone", notes, (0, 200), "WAVE DONE!", size=36, colour=GOLD)
    words(screen, "NewWave", notes, (0, 200), "NEW WAVE!", size=36, colour=GOLD)
    words(screen, "Wave1_And_Counter", notes, (0, 150), "5", size=48, colour=GOLD)
    words(screen, "ReloadLabel", notes, (0, -140), "RELOADING", size=16)
    words(screen, "KillStreakLabel", notes, (0, 100), "KILL STREAK", size=24)


def center(screen, container):
    anchor = screen.node("CenterAnchor SCOPE", container)
    screen.node("ScopeFrame", anchor, widget=widget(300, 300, depth=1), sprite=sprite("Demo", "frame", SLICED))
    bar = screen.node("ReloadBar", anchor, pos=(0, -90))
    screen.node("Loading", bar, widget=widget(64, 64, depth=3), texture={"png": "textures/loading_kruzhok.png"})


def protection(screen, container):
    gadgets = screen.node("GadgetsSFX", container, pos=(0, 250))
    words(screen, "JetpackSFX", gadgets, (0, 40), "JETPACK", size=16)
    immortality = screen.node("Immortality", gadgets)
    panel(screen, "SfxBody", immortality, (0, 0), (220, 28), [0.3, 0.7, 1.0, 0.45])
    screen.node("fill", immortality, pos=(-100, 0), widget=widget(200, 12, depth=3, pivot=3),
                sprite=sprite("Demo", "bar", FILLED, fill_amount=1.0))


def top_left(screen, container):
    anchor = screen.node("TopLeftAnchor", container, pos=(-600, 384))
    health = screen.node("ProgressBarHealth", anchor, pos=(180, -40))
    panel(screen, "HealthBack", health, (0, 0), (236, 32))
    screen.node("ProgressArmor", health, pos=(-106, 0), widget=widget(212, 20, depth=3, pivot=3),
                sprite=sprite("Demo", "bar", SLICED))
    words(screen, "Label", health, (156, 0), "100%", size=24, pivot=3)
    pause = screen.node("Pause Button", anchor, pos=(40, -100), widget=widget(48, 48, depth=4),
                        sprite=sprite("Demo", "button", SLICED), collider=box(48, 48), button={})
    words(screen, "PauseLabel", pause, (0, 0), "II", size=24, depth=5)
    words(screen, "ChatButton", anchor, (140, -100), "CHAT", size=24)


def top_right(screen, container):
    anchor = screen.node("TopRightAnchor", container, pos=(600, 384))
    group = screen.node("ObjectForCenter", anchor, pos=(-40, -40))
    panel(screen, "WalletBack", group, (-150, 0), (260, 36))
    screen.node("CoinIcon", group, pos=(-262, 0), widget=widget(20, 20, depth=3, color=GOLD), sprite=sprite("Demo", "thumb"))
    words(screen, "CoinsLabel", group, (-246, 0), "0", size=16, pivot=3)
    screen.node("GemIcon", group, pos=(-130, 0), widget=widget(20, 20, depth=3, color=[0.4, 0.8, 1.0, 1.0]),
                sprite=sprite("Demo", "thumb"))
    words(screen, "GemLabel", group, (-114, 0), "0", size=16, pivot=3)


def toggles(screen, container):
    weapons = screen.node("WeaponToggles", container, pos=(0, -320))
    screen.node("AnchorPanel", weapons)
    words(screen, "Panel_Tap_Dater", weapons, (0, 60), "TAP", size=24)
    words(screen, "TutorTargetAnchor", weapons, (0, 90), "TUTOR", size=24)
    tap = screen.node("Panel_Tap", weapons, active=False)
    for n, name in enumerate(TOGGLES):
        toggle = screen.node(name, tap, pos=(-275 + 110 * n, 0), widget=widget(96, 80, depth=2),
                             sprite=sprite("Demo", "panel", SLICED))
        screen.node("ShopIcon", toggle, pos=(0, 8), widget=widget(64, 40, depth=3),
                    texture={"png": "textures/no_icon.png"})
        words(screen, "Label", toggle, (0, -26), "0/0", size=16)
        screen.node("Checkmark", toggle, widget=widget(100, 84, depth=4, color=GOLD),
                    sprite=sprite("Demo", "frame", SLICED, fill_center=False))
        tip = screen.node("GamepadTip", toggle, pos=(0, 62))
        screen.node("Texture_Tip", tip, widget=widget(32, 32, depth=5))
    for n, name in enumerate(TOUCH_ONLY):
        words(screen, name, tap, (-300 + 100 * n, 90), "TOUCH", size=16)


def joystick(screen, interface):
    stick = screen.node("JoystikPanel", interface)
    panel(screen, "Joystick", stick, (-500, -250), (160, 160))
    corner = screen.node("BottomRightCorner", stick)
    anchor = screen.node("BottomRightAnchor", corner, pos=(600, -384))
    button(screen, "JumpButton", anchor, (-120, 200), "JUMP", size=(120, 60))
    tips = screen.node("TipsPanel", anchor)
    for n, name in enumerate(TIPS):
        tip = screen.node(name, tips, pos=(-150, 150 - 44 * n))
        words(screen, name.split()[0].upper(), tip, (0, 0), name.split()[0].upper(), size=16, pivot=5)
        screen.node("Texture_Tip", tip, pos=(28, 0), widget=widget(32, 32, depth=5))
    words(screen, "FireButton", corner, (400, -200), "FIRE", size=24)


def pause_panel(screen, root):
    pause = screen.node("PausePanel", root, active=False, panel={"alpha": 1.0, "depth": 10})
    screen.node("darken", pause, widget=widget(4000, 2000, depth=0, color=[0.0, 0.0, 0.0, 0.55]),
                sprite=sprite("Demo", "panel"))
    words(screen, "PauseTitle", pause, (0, 200), "TASKS", size=24)
    buttons = screen.node("ButtonsWidget", pause)
    panel(screen, "ButtonsBack", buttons, (0, 0), (300, 300), DARK, depth=1)
    words(screen, "PausedCaption", buttons, (0, 128), "PAUSED", size=36, colour=GOLD)
    grid = screen.node("Grid", buttons)
    for n, (name, caption) in enumerate(PAUSE_BUTTONS):
        button(screen, name, grid, (0, 100 - 40 * n), caption)


def ingame_screen(screen):
    screen.images["textures/loading_kruzhok.png"] = (64, 64, spinner_pixel)
    screen.images["textures/no_icon.png"] = (64, 40, icon_pixel((90, 90, 100, 255)))
    root = screen.node("InGameGUI", root={"manual_height": 768.0})
    interface = screen.node("Interface", root)
    words(screen, "NetworkChat", interface, (-400, 100), "CHAT", size=24)
    game = screen.node("InGameInterface", interface)
    words(screen, "TutorialOverlay", game, (0, 100), "TUTORIAL", size=24)
    container = screen.node("InterfaceContainer", game)
    protection(screen, container)
    toggles(screen, container)
    top_left(screen, container)
    top_right(screen, container)
    center(screen, container)
    notifications(screen, container)
    words(screen, "Minimap", container, (400, 0), "MAP", size=24)
    joystick(screen, interface)
    pause_panel(screen, root)


def arena_part_screen(screen):
    root = screen.node("ArenaPart", root={"manual_height": 768.0})
    top = screen.node("TopCenter", root, pos=(0, 340))
    panel(screen, "ArenaBack", top, (0, 0), (420, 44))
    words(screen, "TimeSurvivalLabel", top, (-130, 0), "0", size=24)
    words(screen, "WaveSurvivalLabel", top, (0, 0), "WAVE 1", size=24, colour=GOLD)
    words(screen, "ScoreSurvivalLabel", top, (130, 0), "45", size=24)


def results_screen(screen):
    screen.images["survival_back.png"] = (8, 8, lambda x, y: (30, 24, 40, 255))
    root = screen.node("UI Root (2D)", root={"manual_height": 768.0})
    screen.node("BackgroundSurvivalTexture", root, active=False,
                widget=widget(4000, 2000, depth=0, color=[1.0, 1.0, 1.0, 0.85]), texture={"png": "survival_back.png"})
    words(screen, "GameOverSprite", root, (0, 300), "GAME OVER", size=48)
    for n, name in enumerate(["Twitter", "Facebook", "ShareTogle", "ShareButton"]):
        words(screen, name, root, (-300 + 200 * n, -250), name.upper(), size=16)
    results = screen.node("ArenaResults", root, pos=(0, 80))
    panel(screen, "ResultsBack", results, (0, 0), (520, 260))
    words(screen, "ResultsTitle", results, (0, 100), "ARENA RESULTS", size=24, colour=GOLD)
    for n, (name, caption) in enumerate([("WavesVal", "WAVES"), ("MonstersVal", "KILLS"), ("ScoreVal", "SCORE"),
                                         ("BEST SCORE VAL", "BEST SCORE")]):
        words(screen, name.split()[0] + "Caption", results, (-220, 50 - 40 * n), caption, size=24, pivot=3)
        words(screen, name, results, (220, 50 - 40 * n), "0", size=24, pivot=5)
    bottom = screen.node("BottomLine", root, pos=(0, -200))
    button(screen, "MiniGameButton", bottom, (120, 0), "AGAIN", size=(200, 56))
    button(screen, "RetryImageButton", bottom, (-120, 80), "RETRY")
    button(screen, "NextImageButton", bottom, (120, 80), "NEXT")
    words(screen, "MiniGame_NextMatchPrice", bottom, (120, -46), "PRICE", size=16)
    corner = screen.node("BottomLeftCorner", root, pos=(0, -200))
    button(screen, "QuitButton", corner, (-120, 0), "LOBBY", size=(200, 56))
    button(screen, "MenuImageButton", corner, (-120, 80), "MENU")
    top = screen.node("TopRightCorner", root, pos=(480, 340))
    group = screen.node("ObjectForCenter", top, pos=(-60, 0))
    button(screen, "ShopButton", group, (-80, 0), "SHOP", size=(100, 40))
    bank = screen.node("BankButton", group, pos=(80, 0), active=False, widget=widget(100, 40, depth=4),
                       sprite=sprite("Demo", "button", SLICED))
    words(screen, "BankLabel", bank, (0, 0), "BANK", size=24, depth=5)
    panel(screen, "WalletBack", group, (80, -50), (240, 36))
    words(screen, "CoinsLabel", group, (-30, -50), "0", size=16, pivot=3)
    words(screen, "GemLabel", group, (90, -50), "0", size=16, pivot=3)
    for name in ("ArenaFinishNGUI", "CampaingWindowNGUI"):
        words(screen, name, root, (0, -330), name.upper(), size=16)


def pause_screen(screen):
    settings_screen(screen)
    window = next(i for i, node in enumerate(screen.nodes) if node["name"] == "Window")
    words(screen, "GamepadSettingsButton", window, (-400, -280), "PAD", size=16)


def cursor_pixel(x, y):
    """An arrow pointing up-left, white with a dark rim, in 64 x 64 texels; transparent around it."""
    inside = x <= y and x + y <= 80 and y < 52
    if not inside:
        return (0, 0, 0, 0)
    rim = x < 3 or y - x < 3 or 80 - (x + y) < 4 or y >= 49
    return (20, 20, 28, 255) if rim else (250, 250, 250, 255)


SCREENS = {"ingame": ingame_screen, "arenapart": arena_part_screen, "results": results_screen}


def write_ui_match(root):
    for name, fill in SCREENS.items():
        screen = screen_with_demo_art(name)
        fill(screen)
        write_screen(root, screen)
    pause = Screen("pause")
    pause_screen(pause)
    write_screen(root, pause)
    write_png(root / "ui" / "cursor" / "textures" / "GamepadCursor.png", 64, 64, cursor_pixel)
    for n, weapon_id in enumerate(WEAPONS):
        shade = (60 + 20 * n, 160, 220 - 20 * n, 255)
        write_png(root / "weapons" / weapon_id / "icon.png", 64, 40, icon_pixel(shade))
