"""The Arena zombies: bots/bots.json and one folder per type (info.json, sounds, bot.gltf on the skinned
demo body with the zombie clips)."""

from .audio import noise, tone, write_wav
from .characters import JOINTS, add_player_clips, quat_about, write_character
from .formats import write_json


def walk_keys(swing):
    return [quat_about((1, 0, 0), swing), quat_about((1, 0, 0), 0), quat_about((1, 0, 0), -swing), quat_about((1, 0, 0), 0),
            quat_about((1, 0, 0), swing)]


def zombie_clips(attack_name, attack_length, walk_length):
    """The clips in info.json order: Idle (the player body's), the walk, the attack and the death."""

    def add(clip):
        idle_only = []
        add_player_clips(lambda name, duration, channels: idle_only.append((name, duration, channels)))
        clip(*idle_only[0])
        clip("Zombie_Walk", walk_length, [(3, "rotation", walk_keys(25)), (4, "rotation", walk_keys(-25))])
        clip(attack_name, attack_length, [(1, "rotation", [quat_about((1, 0, 0), 0), quat_about((1, 0, 0), 40), quat_about((1, 0, 0), 0)])])
        hips = JOINTS[0][2]
        clip("Zombie_Dead", 1.0, [(0, "rotation", [quat_about((1, 0, 0), 0), quat_about((1, 0, 0), -90)]),
                                  (0, "translation", [list(hips), [hips[0], 0.2, hips[2]]])])

    return add, [("Idle", 2.0), ("Zombie_Walk", walk_length), (attack_name, attack_length), ("Zombie_Dead", 1.0)]


# Type name: (bots.json record, attack clip and its length, walk length, body colour, sounds). Body
# boxes end below their head spheres, so a shot at the head strikes the head.
TYPES = {
    "walker": ({"health": 30, "damagePerHit": 1, "attackDistance": 1.5, "attackingSpeed": 2.5, "notAttackingSpeed": 1.0,
                "detectRadius": 12, "scorePerKill": 10, "agentBaseOffset": 0, "class": "ZombieMelee",
                "head": [0.0, 1.75, 0.0, 0.22], "body": [0.0, 0.75, 0.0, 0.7, 1.3, 0.5]},
               ("Zombie_Attack", 1.2), 1.0, (0.35, 0.6, 0.3, 1.0), ("damageSound", "deathSound", "attackSound", "takeDamageSound")),
    "runner": ({"health": 12.5, "damagePerHit": 0.5, "attackDistance": 0, "attackingSpeed": 5.0, "notAttackingSpeed": 2.0,
                "detectRadius": 16, "scorePerKill": 5, "class": "ZombieFast", "head": [0.0, 1.7, 0.05, 0.2],
                "body": [0.0, 0.7, 0.0, 0.6, 1.2, 0.4]},
               ("ZombieAttack2", 0.8), 0.6, (0.6, 0.55, 0.3, 1.0), ("damageSound", "deathSound", "attackSound", "takeDamageSound")),
    "spitter": ({"health": 20, "damagePerHit": 1.5, "attackDistance": 1.5, "attackingSpeed": 2.0, "notAttackingSpeed": 1.0,
                 "detectRadius": 18, "scorePerKill": 15, "class": "ZombieShooting", "rangeShootingDistance": 12,
                 "speedBullet": 14, "isProjectileExplosion": 1, "radiusExplosion": 2.0, "bulletColor": [0.3, 1.0, 0.2, 1.0],
                 "bulletSize": 1.0, "head": [0.0, 1.75, 0.0, 0.22], "body": [0.0, 0.75, 0.0, 0.7, 1.3, 0.5]},
                ("RangeShooting", 1.6), 1.0, (0.4, 0.7, 0.6, 1.0), ("damageSound", "deathSound", "shootingSound")),
    # Written in the array form, every value in declaration order.
    "floater": ([18, 1, 1.5, 2.2, 1.0, 14, 20, 1.2, "ZombieFlying", 0, 0, 0, 0, None, 0, None, None],
                ("Zombie_Attack", 1.0), 1.2, (0.55, 0.45, 0.7, 1.0), ("damageSound", "deathSound", "attackSound", "takeDamageSound")),
    "brute": ({"health": 120, "damagePerHit": 3, "attackDistance": 2.0, "attackingSpeed": 1.6, "notAttackingSpeed": 0.8,
               "detectRadius": 10, "scorePerKill": 50, "class": "ZombieHeavy", "head": [0.0, 1.8, 0.0, 0.3],
               "body": [0.0, 0.75, 0.0, 1.0, 1.4, 0.8]},
              ("Zombie_Attack", 2.0), 1.4, (0.5, 0.3, 0.3, 1.0), ("damageSound", "deathSound", "attackSound", "takeDamageSound")),
}

SOUND_MAKERS = {
    "damageSound": lambda n: noise(0.12, 0.5, seed=101 + n, smooth=0.6),
    "deathSound": lambda n: tone(200 - 10 * n, 0.5, sweep_to=70),
    "attackSound": lambda n: noise(0.2, 0.5, seed=131 + n, smooth=0.8),
    "takeDamageSound": lambda n: tone(260, 0.15, sweep_to=180),
    "shootingSound": lambda n: tone(700, 0.15, sweep_to=300),
}


def write_bots(root):
    folder = root / "bots"
    write_json(folder / "bots.json", {name: record for name, (record, *_) in TYPES.items()})
    for n, (name, (_, (attack, attack_length), walk_length, colour, sounds)) in enumerate(TYPES.items()):
        type_folder = folder / name
        add_clips, clips = zombie_clips(attack, attack_length, walk_length)
        write_character(type_folder, "bot.gltf", "bot.bin", add_clips=add_clips, colour=colour)
        info = {"animations": dict(clips), "clips": [clip for clip, _ in clips], "sounds": {}}
        for key in sounds:
            info["sounds"][key] = key + ".wav"
            write_wav(type_folder / (key + ".wav"), SOUND_MAKERS[key](n))
        write_json(type_folder / "info.json", info)
