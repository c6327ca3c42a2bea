"""The Team Fight's death window, "respawn": the killer's name, health and duel score in a band along the top, the
killer's and the player's weapon side by side along the bottom, and the two countdowns with the battle button below
them, so the middle stays clear for the kill cam. It carries every node the game looks up, also the imported
window's parts the game hides, and the strings it localises.
"""

from .ui import FILLED, SHRINK, SLICED, box, label, sprite, widget
from .ui_match import DARK, icon_pixel, panel
from .ui_screens import screen_with_demo_art, write_screen
from .ui_team import text as words

STRINGS = {"Key_7756": "Killed with", "Key_4937": "Auto respawn in"}

BLUE = [0.4, 0.65, 1.0, 1.0]
RED = [1.0, 0.35, 0.3, 1.0]
GOLD = [1.0, 0.85, 0.3, 1.0]
BAR_BACK = [0.05, 0.05, 0.08, 0.9]

# The imported window's parts this game hides at every death; named here so the demo shows them go.
UNUSED_PARTS = [
    "KillerClanName_Label", "Killer_veteranbadge", "ProgressBarArmor", "DragArea", "KillerView", "DragKillCam",
    "ItemToBuyScaler", "ClanWeapon", "EventWeapon", "KillerWeaponModulesIcons", "RW_RivalItems_container",
    "RW_BtnRivalItems (obs)", "Btn_Report", "RW_UpgradeHolder (OFF)", "LoadoutHolder (OFF)",
    "OnUpgradeEnable_cont (OFF)", "Progress_IfUpgrade", "KillerItems (obsolete)", "itemToBuyScaler", "Bottom",
    "CharacterViewHolder", "ScoreConat (OFF)", "RW_LoadoutPanel (OFF)", "NetworkStartTable_FM_SelectSpawn (OFF)",
    "ChangeClass_Btn (OFF)", "BtnGoBattleImm", "CanRespawnSniper", "arrow_down", "arrow_up", "bg_dead_by_headshot",
    "Icon_dead_by_headshot",
]


def fitted(screen, name, parent, pos, caption, box, size, colour, depth=6):
    """A label that shrinks its text into its box, for names of any length."""
    return screen.node(name, parent, pos=pos, widget=widget(box[0], box[1], depth=depth, color=colour),
                       label=label(caption, "Dots", size, overflow=SHRINK))


def bar(screen, name, parent, pos, size, colour, amount):
    """A filled bar on its dark back, growing from its left end."""
    screen.node(name + "Back", parent, pos=pos, widget=widget(size[0], size[1], depth=3, pivot=3, color=BAR_BACK),
                sprite=sprite("Demo", "bar", SLICED))
    return screen.node(name, parent, pos=pos, widget=widget(size[0], size[1], depth=4, pivot=3, color=colour),
                       sprite=sprite("Demo", "bar", FILLED, fill_amount=amount))


def killer_band(screen, root):
    band = screen.node("KillerInfo", root, pos=(0, 290))
    panel(screen, "KillerBack", band, (0, 0), (760, 150), DARK)
    words(screen, "KilledByLabel", band, (0, 50), "Killed by", size=16)
    fitted(screen, "KillerNicknameLabel", band, (0, 15), "-", (420, 36), 32, RED)
    health = screen.node("ProgressBarHealth", band, pos=(-120, -35))
    screen.node("fill", health, widget=widget(240, 14, depth=4, pivot=3, color=RED), sprite=sprite("Demo", "bar", FILLED))
    screen.node("HealthBack", health, widget=widget(240, 14, depth=3, pivot=3, color=BAR_BACK),
                sprite=sprite("Demo", "bar", SLICED))
    words(screen, "Amount_Label", health, (256, 0), "9", size=16, pivot=3)
    for name, caption, x, colour in (("PlayerKillCount", "You", -300, BLUE), ("RivalKillCount", "Rival", 300, RED)):
        words(screen, name + "Caption", band, (x, 40), caption, size=16)
        words(screen, name, band, (x, -10), "0", size=36, colour=colour)


def weapon_panel(screen, root, name, x, header):
    weapon = screen.node(name, root, pos=(x, -150))
    panel(screen, "WeaponBack", weapon, (0, 0), (340, 190), DARK)
    words(screen, "Header_Label", weapon, (0, 76), header, size=16)
    screen.node("ItemImage", weapon, pos=(0, 22), widget=widget(128, 80, depth=3), texture={"png": "textures/no_icon.png"})
    fitted(screen, "ItemName_Label", weapon, (0, -38), "-", (310, 24), 20, GOLD)
    # The imported window's second copy of the name, which it keeps switched off.
    screen.node("ItemName", weapon, pos=(0, -38), active=False, widget=widget(310, 24, depth=6),
                label=label("-", "Dots", 20, overflow=SHRINK))
    words(screen, "DpsLabel", weapon, (-140, -72), "DPS", size=12)
    bar(screen, "ProgressArmor", weapon, (-110, -72), (260, 12), GOLD, 1.0)


def countdowns(screen, root):
    # The wait for an early respawn, then in its place the battle button; the caption ends where its count begins.
    wait = words(screen, "CanRespawnLabel", root, (10, -290), "Respawn allowed in", size=24, pivot=5)
    words(screen, "canRespawnTimerLabel", wait, (14, 0), "3", size=24, colour=GOLD, pivot=3)
    battle = screen.node("BtnGoBattle", root, pos=(0, -290), widget=widget(240, 52, depth=4, color=[0.5, 0.9, 0.5, 1.0]),
                         sprite=sprite("Demo", "button", SLICED), collider=box(240, 52), button={})
    words(screen, "BtnGoBattleLabel", battle, (0, 0), "To battle", size=24, depth=5)
    auto = words(screen, "AutoRespawnLabel", root, (10, -348), "Auto respawn in", size=16, pivot=5)
    words(screen, "autoRespawnTimerLabel", auto, (12, 0), "7", size=16, colour=GOLD, pivot=3)


def respawn_screen(screen):
    screen.images["textures/no_icon.png"] = (64, 40, icon_pixel((90, 90, 100, 255)))
    screen.strings.update(STRINGS)
    root = screen.node("RespawnWindow", root={"manual_height": 768.0})
    window = screen.node("Window", root, panel={"alpha": 1.0, "depth": 20})
    killer_band(screen, window)
    weapon_panel(screen, window, "KillerWeapon", -190, "Killed with")
    weapon_panel(screen, window, "YourWeapon", 190, "Your weapon")
    countdowns(screen, window)
    hidden = screen.node("ImportedParts", window)
    for name in UNUSED_PARTS:
        screen.node(name, hidden)


def write_ui_respawn(root):
    screen = screen_with_demo_art("respawn")
    respawn_screen(screen)
    write_screen(root, screen)
