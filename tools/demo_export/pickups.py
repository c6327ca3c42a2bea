"""The pickups: one scene holding every kind's model (health, ammunition, coin, armour) and their sounds
by index. The arena's BonusCreationZone markers say where they stand."""

from .audio import chord, noise, tone, write_wav
from .gltf import Geometry, Gltf, material

# Model name, colour and half size; all stand on the scene's origin. Coloured, so no grey probe
# of the arena mistakes one for the rifle.
MODELS = [
    ("health", [0.85, 0.12, 0.1, 1.0], 0.2),
    ("ammo", [0.35, 0.55, 0.12, 1.0], 0.18),
    ("Coin", [1.0, 0.78, 0.1, 1.0], 0.15),
    ("armor", [0.15, 0.3, 0.85, 1.0], 0.2),
]
# Sound index to clip: ammunition 0, health 1, coin 17, armour 2.
SOUNDS = {
    0: lambda: noise(0.15, 0.4, seed=301, smooth=0.6),
    1: lambda: tone(660, 0.2, 0.4, sweep_to=990),
    2: lambda: tone(330, 0.2, 0.4),
    17: lambda: chord([988, 1319], 0.25, 0.35),
}


def write_pickup_scene(folder):
    gltf = Gltf("pickups.bin")
    children = []
    for name, colour, half in MODELS:
        shade = gltf.add("materials", material(name.capitalize(), colour, unlit=True))
        cube = Geometry().box((-half, 0.1, -half), (half, 0.1 + 2 * half, half))
        children.append(gltf.node(name, mesh=gltf.mesh(name, [gltf.primitive(cube, shade)])))
    gltf.write(folder, "pickups.gltf", "pickups", [gltf.node("Pickups", children=children)])


def write_pickups(root):
    folder = root / "pickups"
    write_pickup_scene(folder)
    for index, make in SOUNDS.items():
        write_wav(folder / "sounds" / f"{index}.wav", make())
