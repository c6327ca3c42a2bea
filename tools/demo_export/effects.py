"""Effects in the demo export: the dead angel (characters/dead_angel/angel.gltf), a looping smoke
emitter on the arena, and the weapons' particle nodes: muzzle-flash drivers on the rifle, the
shotgun and the carbine, and on the pistol an emitter that shows one sprite per shot.

Particle settings sit in node extras, as the exporter writes them; textures beside the scene."""

import math

from .formats import write_png
from .gltf import Geometry, Gltf, material

RIFLE = "Weapon3"
SHOTGUN = "Weapon2"
CARBINE = "Weapon7"
PISTOL = "Weapon1"

# The arena's smoke: on the ledge in the south-east corner, below the top of the south wall, where
# neither the spawn's view nor the view over the south wall reaches.
SMOKE_AT = [10.5, 0.45, 11.0]
SMOKE = {
    "particle_texture": "smoke.png",
    "particle": {
        "life": 1.5, "size": 0.4, "color": [0.8, 0.8, 0.85, 0.5], "tiles": [2, 2], "row": 0, "single_row": False,
        "v": 2, "duration": 2.0, "looping": True, "play_on_awake": True, "world": True,
        "speed_range": [0.2, 0.4], "size_range": [0.3, 0.5], "spin_range": [-0.5, 0.5], "rate": 6.0,
        "shape": {"type": 4, "angle": 15.0, "radius": 0.2}, "size_curve": [0.6, 1.0, 1.3],
        "color_curve": [[1, 1, 1, 0], [1, 1, 1, 1], [1, 1, 1, 0]], "render": {"blend": "alpha"},
    },
}

# A short flash sprite in front of the muzzle, started by each shot's burst.
FLASH_SPRITE = {
    "particle_texture": "flash.png",
    "particle": [0.06, 0.12, [1.0, 0.75, 0.35, 1.0], [1, 1], 0, False, 2, 0.06, False, False, False, None, [0, 0], None,
                 [0, 6.3], [0, 0], 0, None, 0, [[0, 1, 1]]],
}
# The pistol's single sprite per shot (the old particle model), magenta so a screenshot tells it apart.
PISTOL_SPRITE = {
    "particle_texture": "flash.png",
    "particle": {"life": 0.08, "size": 0.14, "color": [1.0, 0.0, 1.0, 1.0], "tiles": [1, 1], "row": 0, "single_row": False},
}


def round_glow(size):
    """White, brightest in the middle, clear at the rim."""
    middle = (size - 1) / 2

    def pixel(x, y):
        d = math.hypot(x - middle, y - middle) / (middle + 0.5)
        alpha = max(0.0, 1.0 - d)
        return (255, 255, 255, round(255 * alpha))

    return pixel


def puff_sheet(size):
    """A 2 x 2 sheet of soft puffs of four sizes."""
    cell = size // 2

    def pixel(x, y):
        index = (y // cell) * 2 + x // cell
        middle = (cell - 1) / 2
        d = math.hypot(x % cell - middle, y % cell - middle) / (middle * (0.55 + 0.15 * index))
        return (235, 235, 240, round(255 * max(0.0, 1.0 - d * d)))

    return pixel


def arena_effect_nodes(gltf, folder):
    """The arena's root nodes of its effects; writes their texture into the map's folder."""
    write_png(folder / "smoke.png", 16, 16, puff_sheet(16))
    return [gltf.node("SmokeEmitter", translation=SMOKE_AT, extras=SMOKE)]


def weapon_flash_nodes(gltf, folder, weapon_id, flash_positions):
    """The model's "GunFlash" nodes at the given points; the rifle's and the shotgun's drive a flash
    sprite each, and the pistol gets its one-sprite emitter at its flash point."""
    nodes = []
    drives_flash = weapon_id in (RIFLE, SHOTGUN, CARBINE)
    for point in flash_positions:
        fields = {"translation": point}
        if drives_flash:
            sprite = gltf.node("FlashSprite", translation=[0.0, 0.0, 0.03], extras=FLASH_SPRITE)
            fields.update(children=[sprite], extras={"flash_fire": {"time": 0.08}})
        elif weapon_id == PISTOL:
            fields["extras"] = PISTOL_SPRITE
        nodes.append(gltf.node("GunFlash", **fields))
    if drives_flash or weapon_id == PISTOL:
        write_png(folder / "flash.png", 16, 16, round_glow(16))
    return nodes


def write_angel(folder):
    gltf = Gltf("angel.bin")
    robe = gltf.add("materials", material("AngelRobe", [0.95, 0.95, 1.0, 1.0], unlit=True))
    wing = gltf.add("materials", material("AngelWing", [0.85, 0.9, 1.0, 0.8], unlit=True, alpha="BLEND"))
    body = Geometry().box((-0.2, 0.0, -0.15), (0.2, 1.6, 0.15)).box((-0.12, 1.6, -0.12), (0.12, 1.85, 0.12))
    wings = Geometry().box((-0.9, 0.9, 0.15), (-0.2, 1.5, 0.2)).box((0.2, 0.9, 0.15), (0.9, 1.5, 0.2))
    body_node = gltf.node("PLAYER_Body", mesh=gltf.mesh("PLAYER_Body", [gltf.primitive(body, robe)]))
    wings_node = gltf.node("Wings", mesh=gltf.mesh("Wings", [gltf.primitive(wings, wing)]))
    root = gltf.node("DeadAngel", children=[body_node, wings_node])
    gltf.animation("Rise", 4.8, [(root, "translation", [[0.0, 0.0, 0.0], [0.0, 0.8, 0.0], [0.0, 1.6, 0.0]])])
    gltf.write(folder, "angel.gltf", "dead_angel", [root])


def write_effects(root):
    write_angel(root / "characters" / "dead_angel")
