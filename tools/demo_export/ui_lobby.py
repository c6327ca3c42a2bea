"""The lobby's layout screen "lobby": the buttons the lobby navigates by, the profile with level,
experience and avatar slot, the currency panel, the event button and online-only widgets that the
game hides, and the default character's skin picture that the avatar is cut from."""

from .formats import write_png
from .ui import FILLED, SLICED, box, label, sprite, widget
from .ui_screens import screen_with_demo_art, write_screen


def button(screen, name, parent, pos, caption, size=(180, 48), active=True, clickable=True):
    records = {"widget": widget(size[0], size[1], depth=2), "sprite": sprite("Demo", "button", SLICED),
               "collider": box(*size)}
    if clickable:
        records["button"] = {}
    node = screen.node(name, parent, pos=pos, active=active, **records)
    screen.node(name + "Label", node, widget=widget(10, 10, depth=3), label=label(caption, "Dots", 24))
    return node


def lobby_screen(screen):
    screen.strings["Key_0115"] = "Server is not \navailable"
    screen.images["avatar_slot.png"] = (16, 16, lambda x, y: (40, 40, 60, 255))
    screen.images["gradi.png"] = (16, 4, lambda x, y: (255, 255, 255, 64 * y + 40))
    screen.images["textures/coins.png"] = (8, 8, lambda x, y: (240, 200, 40, 255))
    screen.images["textures/gems_1a.png"] = (8, 8, lambda x, y: (80, 200, 240, 255))

    root = screen.node("UI Root (2D)", root={"manual_height": 768.0})
    left = screen.node("LeftAnchor", root, pos=(-520, 300))
    top = screen.node("LobbyTopBtnsLayout", left)
    button(screen, "BtnExit", top, (-80, 40), "EXIT", size=(120, 40), active=False)
    button(screen, "OfferwallButton2", top, (80, 40), "OFFERS", size=(120, 40))
    screen.node("UniversalMiniBannerListUI", left, pos=(0, -400), widget=widget(200, 60, depth=1),
                sprite=sprite("Demo", "panel", SLICED))
    profile = screen.node("Profile", left, pos=(0, -60))
    progress = screen.node("btn_Progress", profile)
    default = screen.node("Default", progress)
    screen.node("Label_PlayerName", default, pos=(40, 20), widget=widget(10, 10, depth=3),
                label=label("NAME", "Dots", 24))
    screen.node("Label_Lvl", default, pos=(40, -10), widget=widget(10, 10, depth=3), label=label("0", "Dots", 24))
    holder = screen.node("holder_ProfileWithAvatar", profile, pos=(-60, 0))
    screen.node("tex_Avatar", holder, widget=widget(64, 64, depth=2), texture={"png": "avatar_slot.png"})
    exp = screen.node("PlayerExp_UI", profile, pos=(0, -60))
    screen.node("progbar_back", exp, widget=widget(240, 16, depth=1, pivot=3, color=[0.2, 0.2, 0.2, 1.0]),
                sprite=sprite("Demo", "bar", SLICED), pos=(-120, 0))
    screen.node("progbar_fill", exp, widget=widget(240, 16, depth=2, pivot=3),
                sprite=sprite("Demo", "bar", FILLED, fill_amount=0.0), pos=(-120, 0))
    screen.node("Label_ExpAmount", exp, pos=(0, -24), widget=widget(10, 10, depth=3), label=label("0 XP", "Dots", 12))
    screen.node("State_Locked", profile, pos=(100, 0), widget=widget(32, 32, depth=4), sprite=sprite("Demo", "thumb"))

    right = screen.node("RightAnchor", root, pos=(480, 300))
    panel = screen.node("CurrencyPanelLayout", right)
    # Each amount grows to the right of its icon; the widest (ten digits) still ends before the next icon.
    for n, name in enumerate(["Currency", "Currency (1)"]):
        entry = screen.node(name, panel, pos=(n * 190 - 150, 0))
        screen.node("Texture", entry, pos=(-40, 0), widget=widget(24, 24, depth=2))
        screen.node("Label", entry, pos=(-20, 0), widget=widget(10, 10, depth=3, pivot=3), label=label("0", "Dots", 16))
    screen.node("ConfrontationEvent_LobbyButton", right, pos=(0, -120), widget=widget(160, 40, depth=1),
                sprite=sprite("Demo", "panel", SLICED))
    event = screen.node("EventCenterButton", right, pos=(0, -80))
    event_holder = screen.node("Holder", event)
    to_event = screen.node("ToEventButton", event_holder, widget=widget(200, 50, depth=1), collider=box(200, 50),
                           button={})
    normal = screen.node("Bg_normal", to_event)
    screen.node("gradi", normal, widget=widget(200, 50, depth=2, color=[1.0, 1.0, 1.0, 0.8]), texture={"png": "gradi.png"})
    screen.node("EventLabel", to_event, widget=widget(10, 10, depth=3), label=label("EVENTS", "Dots", 24))

    # Two rows; the game moves BtnClan to (-200, 0), the lower row's left place.
    bottom = screen.node("BotBtnsLayout_Online", root, pos=(0, -290))
    button(screen, "BtnBattle", bottom, (0, 70), "BATTLE", size=(260, 72))
    button(screen, "BtnArmory", bottom, (-300, 70), "ARMORY", clickable=False)
    button(screen, "BtnSettings", bottom, (300, 70), "SETTINGS")
    button(screen, "BtnClan", bottom, (-200, 0), "CLAN")
    button(screen, "BtnFriends", bottom, (200, 0), "FRIENDS")
    button(screen, "BtnCompetition", bottom, (0, 0), "COMPETE")


def skin_pixel(x, y):
    """The front of the head (texels 8..15 of rows 8..15) in skin tones, the rest dark cloth."""
    if 8 <= x < 16 and 8 <= y < 16:
        return (230, 180, 140, 255) if (x, y) not in {(10, 11), (13, 11)} else (40, 30, 30, 255)
    return (40, 60, 110, 255)


def write_ui_lobby(root):
    screen = screen_with_demo_art("lobby")
    lobby_screen(screen)
    write_screen(root, screen)
    write_png(root / "characters" / "default" / "textures" / "0000_player.png", 64, 32, skin_pixel)
