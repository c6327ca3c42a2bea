"""The Team Fight's layout screens: "table" (the scoreboard, the outcome banner and the end window) and "teampart"
(the HUD of both scores), with every node name the game looks up and the strings they use.

Runs after the other screens: their strings file is extended, not replaced.
"""

import json

from .formats import write_json
from .ui import SLICED, Screen, add_demo_art, box, label, sprite, widget

STRINGS = {
    "Key_0306": "Ranks", "Key_1115": "Victory!", "Key_1116": "Defeat", "Key_9676": "Draw", "Key_1771": "Blue team",
    "Key_1772": "Red team", "Key_1989": "Reward", "Key_0275": "coins", "Key_1073": "Level",
}

BLUE = [0.3, 0.55, 1.0, 1.0]
RED = [1.0, 0.35, 0.3, 1.0]
DARK = [0.1, 0.12, 0.18, 0.9]
SLOTS_PER_TEAM = 6
ROW_PARTS = ("Check", "btn_Report", "LikeUI_Container")


def text(screen, name, parent, pos, words, size=16, key="", depth=5, colour=None, pivot=4):
    record = widget(10, 10, depth=depth, pivot=pivot, color=colour or [1.0, 1.0, 1.0, 1.0])
    return screen.node(name, parent, pos=pos, widget=record, label=label(words, "Dots", size, key=key))


def panel(screen, name, parent, pos, size, colour, depth=1):
    return screen.node(name, parent, pos=pos, widget=widget(size[0], size[1], depth=depth, color=colour),
                       sprite=sprite("Demo", "panel", SLICED))


def score_row(screen, parent, slot, x, y):
    row = screen.node("TeamFight_PlayerButton%d" % slot, parent, pos=(x, y))
    panel(screen, "bg", row, (0, 0), (300, 32), DARK, depth=2)
    panel(screen, "bg_IsMine", row, (0, 0), (300, 32), [0.55, 0.42, 0.08, 0.95], depth=3)
    # The name grows to the right from beside the place, so a long one stays clear of it.
    text(screen, "Place_Label", row, (-135, 0), "0")
    text(screen, "Nick_Label", row, (-120, 0), "-", pivot=3)
    text(screen, "CountKill_Label", row, (50, 0), "0")
    text(screen, "Score_Label", row, (110, 0), "0")
    text(screen, "Rank_Label", row, (-100, 0), "R")
    for part in ROW_PARTS:
        screen.node(part, row, pos=(140, 0))


def team_block(screen, parent, name, x, colour):
    block = screen.node(name, parent, pos=(x, 250))
    text(screen, "TeamLabel", block, (-60, 0), name, size=24, colour=colour)
    text(screen, "TotalScore" + name[5:], block, (100, 0), "0", size=24, colour=colour)
    text(screen, "LvlLabel", block, (0, -30), "Lvl")
    text(screen, "LevelCaption", block, (60, -30), "Level", key="Key_1073")


def ranks(screen, camera):
    table_ranks = screen.node("TableRanks", camera)
    above = screen.node("LabelsAboveTable", table_ranks, pos=(0, 320))
    title = screen.node("TitleLabel", above)
    text(screen, "UpHeadTitle", title, (0, 0), "Ranks", size=36, key="Key_0306")
    text(screen, "Label", title, (0, -30), "Team Fight")
    ranks_panel = screen.node("RanksPanel", table_ranks, panel={"alpha": 1.0, "depth": 1})
    team_table = screen.node("FonTableTeam", ranks_panel)
    screen.node("FonTableSolo", ranks_panel)
    team_block(screen, team_table, "TableBlue", -220, BLUE)
    team_block(screen, team_table, "TableRed", 220, RED)
    for slot in range(2 * SLOTS_PER_TEAM):
        side, i = divmod(slot, SLOTS_PER_TEAM)
        score_row(screen, team_table, slot, -220 if side == 0 else 220, 190 - 40 * i)


def banner(screen, camera):
    finished = screen.node("FinishedInterface", camera, panel={"alpha": 1.0, "depth": 4})
    for name, colour in (("ShieldWin", [0.95, 0.8, 0.2, 1.0]), ("ShieldDefeat", [0.6, 0.2, 0.2, 1.0]),
                         ("ShieldDraw", [0.6, 0.6, 0.7, 1.0])):
        panel(screen, name, finished, (0, 40), (260, 200), colour)
    for name in ("Win", "Defeat", "Draw", "WinLose", "WinLoseSingle", "ContainerShields"):
        screen.node(name, finished)
    # A dark band behind the outcome, which stands over the match's sky.
    panel(screen, "TitleBack", finished, (0, 180), (440, 76), DARK, depth=0)
    head = screen.node("UpHead", finished, pos=(0, 180))
    text(screen, "UpHeadLabel", head, (0, 0), "-", size=48)


def end_window(screen, camera):
    end = screen.node("EndInterface", camera, panel={"alpha": 1.0, "depth": 4})
    reward = screen.node("Reward", end, pos=(0, -250))
    text(screen, "Label", reward, (0, 64), "Reward", size=24)
    for name in ("Vip20", "ExpBooster", "GemsHarvester", "PotentialReward"):
        screen.node(name, reward)
    for name in ("FrameReward", "FrameRewardGlow", "FrameRewardBG", "FrameRewardBG (1)"):
        panel(screen, name, reward, (0, 0), (420, 90), DARK, depth=1)
    grid = screen.node("RewardGrid", reward)
    experience = screen.node("02RewardExp", grid, pos=(-110, 0))
    text(screen, "ExpLable", experience, (0, 0), "0 XP", size=24)
    screen.node("03RewardGems", grid)
    gold = screen.node("04RewardGold", grid, pos=(110, 0))
    text(screen, "MoneyLable", gold, (0, 0), "0", size=24)
    bottom = screen.node("BottomCenter", end, pos=(0, -340))
    ok = screen.node("Ok", bottom, widget=widget(160, 44, depth=6), sprite=sprite("Demo", "button", SLICED),
                     collider=box(160, 44), button={})
    text(screen, "OkLabel", ok, (0, 0), "Ok", size=24, depth=7)
    screen.node("ShareToggle(off)", end)


def table_screen(screen):
    add_demo_art(screen)
    screen.strings.update(STRINGS)
    root = screen.node("NetworkStartTableNGUI", root={"manual_height": 768.0})
    camera = screen.node("Camera", root)
    ranks(screen, camera)
    banner(screen, camera)
    end_window(screen, camera)


def team_part_screen(screen):
    add_demo_art(screen)
    root = screen.node("TeamFightPart", root={"manual_height": 768.0})
    top = screen.node("TopCenter", root, pos=(0, 350))
    panel(screen, "ScoreBack", top, (0, 0), (260, 48), DARK)
    text(screen, "ScoreTeamRedLabel", top, (-90, 0), "0", size=24, colour=BLUE)
    text(screen, "TimeTeambattleLabel", top, (0, 0), "0:00", size=16)
    text(screen, "ScoreTeamBlueLabel", top, (90, 0), "0", size=24, colour=RED)
    panel(screen, "WiningBlue", top, (-90, -34), (60, 8), BLUE, depth=2)
    panel(screen, "WiningRed", top, (90, -34), (60, 8), RED, depth=2)


SCREENS = {"table": table_screen, "teampart": team_part_screen}


def write_team_ui(root):
    ui_root = root / "ui"
    strings_path = ui_root / "strings_en-gb.json"
    strings = json.loads(strings_path.read_text())
    for name, fill in SCREENS.items():
        screen = Screen(name)
        fill(screen)
        screen.write(ui_root)
        strings.update(screen.strings)
    write_json(strings_path, strings)
