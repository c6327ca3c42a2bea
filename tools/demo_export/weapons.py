"""The weapons: the sheet, each weapon's folder (info.json, sounds, weapon.gltf, and for the armory preview its own
keyframe clips clips.json and profile.json), the weapons' view of balance.json and the rocket table with its model.

The ids are the default loadout's, one weapon of every kind the match tells apart, and two the armory sells; the
last id has a sheet record and no folder, so the loadout leaves it out. The armory's keys of the records and of
balance.json come from the shop's module."""

import math

from .audio import noise, tone, write_wav
from .characters import arms_node
from .effects import weapon_flash_nodes
from .formats import write_json
from .gltf import Geometry, Gltf, material
from .shop import SHOP_BALANCE, SHOP_FIELDS


def sheet_record(category, **keys):
    record = {"categoryNabor": category, "gunPosition": {"x": 0.16, "y": -0.17, "z": 0.32}, "damageRange": {"x": -10, "y": 10}}
    record.update(keys)
    return record


# id: (sheet record, clips in file order with their lengths, flash x positions, shot sides, sounds).
RIFLE_SOUNDS = {"shoot": lambda: noise(0.12, 0.6, seed=101, smooth=0.4), "reload": lambda: tone(420, 0.3, sweep_to=300),
                "empty": lambda: tone(1500, 0.03, 0.3)}
WEAPONS = {
    "Weapon3": (  # assault rifle
        sheet_record(1, ammoInClip=30, InitialAmmo=120, maxAmmo=150, tekKoof=0.5, upKoofFire=0.4, downKoof=3.0,
                     damageByTier=[12, 14, 16], speedModifier=1.0),
        [("Idle", 2.0), ("Walk", 0.8), ("Shoot", 0.1), ("Reload", 1.6)], [0.0], {}, RIFLE_SOUNDS),
    "Weapon1": (  # pistol: its model has no clips
        sheet_record(2, ammoInClip=12, InitialAmmo=36, maxAmmo=60, tekKoof=0.8, upKoofFire=0.6, downKoof=4.0, damageByTier=[8]),
        [], [0.0], {}, RIFLE_SOUNDS),
    "Weapon9": (  # round melee
        sheet_record(3, isMelee=1, isRoundMelee=1, radiusRoundMelee=4.0, damageByTier=[25]),
        [("Idle", 2.0), ("Shoot", 0.5)], [], {}, {"shoot": lambda: noise(0.2, 0.5, seed=103, smooth=0.9)}),
    "Weapon5": (  # freezer
        sheet_record(4, freezer=1, isSlowdown=1, slowdownCoeff=0.4, slowdownTime=2.0, ammoInClip=50, maxAmmo=200, tekKoof=0.3,
                     damageByTier=[3]),
        [("Idle", 2.0), ("Shoot", 0.08), ("Reload", 2.0), ("Loading", 0.6)], [0.0], {}, RIFLE_SOUNDS),
    "Weapon61": (  # zooming sniper rifle
        sheet_record(5, isZooming=1, fieldOfViewZomm=20.0, shootDistanceIfZoom=300.0, ammoInClip=5, maxAmmo=25, upKoofFire=2.0,
                     downKoof=2.0, damageByTier=[60]),
        [("Idle", 2.0), ("Shoot", 1.2), ("Reload", 2.5)], [0.0], {},
        {**RIFLE_SOUNDS, "zoomIn": lambda: tone(700, 0.08, 0.3), "zoomOut": lambda: tone(500, 0.08, 0.3)}),
    "Weapon50": (  # rocket launcher
        sheet_record(6, bazooka=1, rocketNum=1, ammoInClip=1, maxAmmo=8, damageByTier=[90], bazookaExplosionRadius=4.0,
                     bazookaExplosionRadiusSelf=3.0, bazookaImpulseRadius=4.0, impulseForceSelf=12.0),
        [("Idle", 2.0), ("Shoot", 0.9), ("Reload", 2.2), ("Loading", 0.7)], [0.0], {}, RIFLE_SOUNDS),
    "Weapon2": (  # double-barrelled pellet shotgun
        sheet_record(1, isShotGun=1, countShots=8, isDoubleShot=1, ammoInClip=2, maxAmmo=24, tekKoof=1.5, upKoofFire=1.0,
                     downKoof=3.0, damageByTier=[9]),
        [("Idle", 2.0), ("Shoot1", 0.45), ("Shoot2", 0.45), ("Reload", 2.0)], [-0.03, 0.03], {"Shoot1": "left", "Shoot2": "right"},
        RIFLE_SOUNDS),
    "Weapon11": (  # railgun
        sheet_record(5, railgun=1, ammoInClip=4, maxAmmo=20, damageByTier=[70]),
        [("Idle", 2.0), ("Shoot", 1.0), ("Reload", 2.0)], [0.0], {}, RIFLE_SOUNDS),
    "Weapon7": (  # carbine, sold for coins
        sheet_record(1, ammoInClip=25, InitialAmmo=100, maxAmmo=125, tekKoof=0.4, upKoofFire=0.5, downKoof=3.0,
                     damageByTier=[14]),
        [("Idle", 2.0), ("Shoot", 0.12), ("Reload", 1.8)], [0.0], {}, RIFLE_SOUNDS),
    "Weapon14": (  # long rifle, sold for gems
        sheet_record(5, ammoInClip=3, maxAmmo=18, upKoofFire=2.0, downKoof=2.0, damageByTier=[85]),
        [("Idle", 2.0), ("Shoot", 1.4), ("Reload", 2.6)], [0.0], {}, RIFLE_SOUNDS),
}
UNEXPORTED = {"Weapon75": sheet_record(6, ammoInClip=100, maxAmmo=300, damageByTier=[6])}

BALANCE = {"head": {"3": 1.6, "61": 3.0, "11": 2.0}, "head_default": 1.5, "reload_speed": {"3": 1.25, "50": 0.8}}
ROCKETS = {"Rocket_1": {"lifeTime": 4.0, "startForce": 900.0, "useGravity": 0, "dontDoSelfDamage": 0}}

BARREL_Z = 0.38  # the muzzle, in the model's space: it points along +Z, as the game turns it to face the view


def clip_keys(name, rest):
    """The body's translation over one clip: a kick back for shots, a dip for reloads and draws, a sway otherwise."""
    x, y, z = rest
    if name.startswith("Shoot"):
        return [[x, y, z], [x, y + 0.01, z - 0.04], [x, y, z]]
    if name in ("Reload", "Loading"):
        return [[x, y, z], [x, y - 0.12, z], [x, y, z]]
    return [[x, y, z], [x, y + 0.005, z], [x, y, z]]


# The armory preview's pose while not firing: the body turning slowly about its up axis.
PROFILE_SWAY_DEGREES = 12.0
PROFILE_LENGTH = 4.0


def y_turn(degrees):
    h = math.radians(degrees) / 2
    return [0.0, round(math.sin(h), 7), 0.0, round(math.cos(h), 7)]


def preview_clip(name, length):
    """One clip of clips.json: the body's keys of the model's own clip, three keys over its length,
    with a tilt of the barrel up on shots."""
    keys = clip_keys(name, (0.0, 0.0, 0.0))
    track = {"path": "Body", "translation": keys}
    if name.startswith("Shoot"):
        track["rotation"] = [[0.0, 0.0, 0.0, 1.0], [round(-math.sin(math.radians(4)), 7), 0.0, 0.0, round(math.cos(math.radians(4)), 7)],
                             [0.0, 0.0, 0.0, 1.0]]
    return {"length": length, "fps": (len(keys) - 1) / length, "tracks": [track]}


def preview_profile():
    """profile.json: a slow sway, written in the record's array form (length, fps, tracks)."""
    turns = [y_turn(-PROFILE_SWAY_DEGREES), y_turn(PROFILE_SWAY_DEGREES), y_turn(-PROFILE_SWAY_DEGREES)]
    return [PROFILE_LENGTH, (len(turns) - 1) / PROFILE_LENGTH, [{"path": "Body", "rotation": turns}]]


def write_weapon_model(folder, weapon_id, colour, clips, flash_xs):
    gltf = Gltf("weapon.bin")
    metal = gltf.add("materials", material("GunMetal", colour, metallic=0.6, roughness=0.4))
    body = Geometry().box((-0.03, -0.05, -0.05), (0.03, 0.03, 0.35)).box((-0.02, -0.14, -0.03), (0.02, -0.05, 0.02))
    body_node = gltf.node("Body", mesh=gltf.mesh("Body", [gltf.primitive(body, metal)]))
    children = [body_node, gltf.node("BulletSpawnPoint", translation=[0.0, 0.0, BARREL_Z]), arms_node(gltf)]
    children += weapon_flash_nodes(gltf, folder, weapon_id, [[x, 0.0, BARREL_Z + 0.02] for x in flash_xs])
    root = gltf.node(weapon_id + "_inner", children=children)
    for name, length in clips:
        gltf.animation(name, length, [(body_node, "translation", clip_keys(name, (0.0, 0.0, 0.0)))])
    gltf.write(folder, "weapon.gltf", "weapon", [root])


def write_rocket(folder):
    gltf = Gltf("rocket.bin")
    shell = gltf.add("materials", material("RocketShell", [0.5, 0.55, 0.45, 1.0], metallic=0.3))
    body = Geometry().box((-0.05, -0.05, -0.3), (0.05, 0.05, 0.1))
    gltf.write(folder, "rocket.gltf", "rocket", [gltf.node("Rocket", mesh=gltf.mesh("Rocket", [gltf.primitive(body, shell)]))])


def write_weapons(root):
    folder = root / "weapons"
    sheet = {weapon_id: record for weapon_id, (record, *_) in WEAPONS.items()}
    sheet.update(UNEXPORTED)
    write_json(folder / "weapons.json", {weapon_id: {**record, **SHOP_FIELDS.get(weapon_id, {})}
                                         for weapon_id, record in sheet.items()})
    write_json(folder / "balance.json", {**BALANCE, **SHOP_BALANCE})
    for n, (weapon_id, (_, clips, flash_xs, sides, sounds)) in enumerate(WEAPONS.items()):
        weapon_folder = folder / weapon_id
        info = {"animations": dict(clips), "clips": [name for name, _ in clips], "sounds": {}, "shot_sides": sides}
        for name, make in sounds.items():
            info["sounds"][name] = name + ".wav"
            write_wav(weapon_folder / (name + ".wav"), make())
        write_json(weapon_folder / "info.json", info)
        if clips:
            write_json(weapon_folder / "clips.json", {name: preview_clip(name, length) for name, length in clips})
            write_json(weapon_folder / "profile.json", preview_profile())
        write_weapon_model(weapon_folder, weapon_id, [0.2 + 0.08 * n, 0.22, 0.25, 1.0], clips, flash_xs)
    write_json(root / "rockets" / "rockets.json", ROCKETS)
    for name in ROCKETS:
        write_rocket(root / "rockets" / name)
