"""The sound library: sounds/index.json and its clips."""

from .audio import noise, tone, write_wav
from .formats import write_json


# The weapon categories in slot order; each has its own change sound.
CATEGORIES = ("Primary", "Backup", "Melee", "Special", "Sniper", "Heavy")

# Lobby buttons with a sound of their own. Clan's list is empty: its click falls back to ui/Click.
LOBBY_BUTTONS = ("arsenal", "friends", "settings", "profile", "craft")

SOUNDS = {
    "player": {
        "jumpAudio": [("player/jump.wav", lambda: tone(300, 0.15, sweep_to=520))],
        "jumpDownAudio": [("player/land.wav", lambda: noise(0.12, 0.6, seed=7, smooth=0.85))],
        "stepWalkAudioClips": [("player/step_%d.wav" % n, lambda n=n: noise(0.08, 0.4, seed=11 + n, smooth=0.7 + 0.05 * n)) for n in (1, 2, 3)],
        "damagePlayerSound": [("player/hurt.wav", lambda: tone(220, 0.2, sweep_to=140))],
        "deadPlayerSound": [("player/dead.wav", lambda: tone(180, 0.6, sweep_to=60))],
        "killedByMonster": [("player/killed.wav", lambda: noise(0.4, 0.5, seed=23, smooth=0.9))],
        "headShotSound": [("player/headshot.wav", lambda: tone(1200, 0.1))],
        "ChangeWeaponClip": [("player/change_weapon.wav", lambda: noise(0.1, 0.4, seed=31, smooth=0.3))],
        **{
            "ChangeWeaponClip_" + category: [("player/change_%s.wav" % category.lower(), lambda n=n: noise(0.1, 0.4, seed=41 + n, smooth=0.2 + 0.1 * n))]
            for n, category in enumerate(CATEGORIES)
        },
    },
    "ui": {"Click": [("ui/click.wav", lambda: tone(900, 0.05, 0.4))]},
    "lobby": {
        "socialLobbyButtonSound": [],
        **{
            button + "LobbyButtonSound": [("ui/click_%s.wav" % button, lambda n=n: tone(500 + 50 * n, 0.07, 0.4))]
            for n, button in enumerate(LOBBY_BUTTONS)
        },
    },
    "level": {
        "exp_1": [("level/exp.wav", lambda: tone(660, 0.25, sweep_to=990))],
        "Tierup": [("level/tierup.wav", lambda: tone(523, 0.4, sweep_to=1046))],
    },
}


def write_sounds(root):
    folder = root / "sounds"
    index = {}
    for group, sounds in SOUNDS.items():
        index[group] = {}
        for sound, clips in sounds.items():
            index[group][sound] = [name for name, _ in clips]
            for name, make in clips:
                write_wav(folder / name, make())
    write_json(folder / "index.json", index)
