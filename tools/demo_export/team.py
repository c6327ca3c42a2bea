"""The Team Fight's files outside its screens: the outcome sounds, the reward in weapons/balance.json, the bots' tuning
bots/player_bot.json, their skins characters/skins/ and name-tag font, and the team spawn markers of the arena.

Runs after the sound library and the weapons are written: it adds to their files.
"""

import json
import shutil

from .audio import tone, write_wav
from .formats import write_json, write_png

OUTCOME_SOUNDS = {
    "winSound": ("match/win.wav", lambda: tone(660, 0.5, sweep_to=880)),
    "looseSound": ("match/loose.wav", lambda: tone(440, 0.5, sweep_to=220)),
    "deadheatSound": ("match/deadheat.wav", lambda: tone(500, 0.4)),
}

TEAM_FIGHT_REWARD = {"XP": [30, 10], "C": [6]}

PLAYER_BOT = {
    "AIBotController": {"rotationSpeedMin": 3.0, "rotationSpeedMax": 9.0, "dodgingTime": 0.7, "dodgingSpeed": 5.0,
                        "maxMoveDistance": 10.0},
    "AIBotTargetDetector": {"timeBetweenLOSChecks": 0.5, "effectiveFov": 70.0, "maxDistToNoticeTarget": 20.0,
                            "aroundDistToTarget": 4.0, "distanceToLoseAwarness": 20.0},
    "PlayerBotMovement": {"jumpNeededDeltaHeight": 0.5, "jumpWhenPossibleChance": 30.0, "jumpSpeed": 5.0},
}

# Skins: name -> (suit colour, stripe colour) of a 32 x 32 picture with a band across the chest.
SKINS = {"Moss": ((70, 110, 60), (200, 190, 90)), "Ember": ((150, 60, 40), (240, 170, 60)), "Slate": ((70, 80, 100), (180, 200, 220))}

# The name tags' font: an openly licensed font of the system's packages, under the name the bots look for.
NAME_TAG_FONT_SOURCE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
NAME_TAG_FONT = "fonts/RussoOne-Regular.ttf"

# Three spawn points per team on the open floor, the two teams facing each other ten metres apart.
TEAM_LINE_X = 5.0
TEAM_LINE_ZS = (-2.0, 0.5, 3.0)


def team_spawn_markers():
    markers = []
    for team, x in (("Command1", -TEAM_LINE_X), ("Command2", TEAM_LINE_X)):
        for n, z in enumerate(TEAM_LINE_ZS, start=1):
            markers.append(("MultyPlayerCreateZone%s (%d)" % (team, n), (x, 0.0, z)))
    return markers


def add_outcome_sounds(root):
    folder = root / "sounds"
    index_path = folder / "index.json"
    index = json.loads(index_path.read_text())
    index["match"] = {}
    for sound, (name, make) in OUTCOME_SOUNDS.items():
        index["match"][sound] = [name]
        write_wav(folder / name, make())
    write_json(index_path, index)


def add_team_fight_reward(root):
    path = root / "weapons" / "balance.json"
    balance = json.loads(path.read_text())
    balance["rewards"] = {"TeamFight": TEAM_FIGHT_REWARD}
    write_json(path, balance)


def write_skins(root):
    folder = root / "characters" / "skins"
    for name, (suit, stripe) in SKINS.items():
        write_png(folder / (name + ".png"), 32, 32, lambda x, y, suit=suit, stripe=stripe: (*(stripe if 12 <= y < 18 else suit), 255))
    write_json(folder / "skins.json", list(SKINS))


def write_name_tag_font(root):
    target = root / NAME_TAG_FONT
    target.parent.mkdir(parents=True, exist_ok=True)
    shutil.copyfile(NAME_TAG_FONT_SOURCE, target)


def write_team(root):
    add_outcome_sounds(root)
    add_team_fight_reward(root)
    write_json(root / "bots" / "player_bot.json", PLAYER_BOT)
    write_skins(root)
    write_name_tag_font(root)
