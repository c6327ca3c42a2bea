"""What the mode select shows besides its screen: the mode pictures, a second small map that only
the Sandbox offers (with its preview), and the level table of weapons/balance.json."""

import json

from .formats import write_json, write_png
from .gltf import Geometry, Gltf, material

MODE_ART = {"z_mode_teamf": (200, 60, 60), "z_mode_wws": (60, 160, 80), "z_mode_frp": (60, 110, 200),
            "z_mode_random": (160, 160, 160)}
LEVELS = [{"L": 2, "XP": 100}, {"L": 3, "XP": 250}, {"L": 4, "XP": 500}]
SANDBOX_MAP = "sky_base"
HALF = 6.0


def write_mode_art(root):
    for name, (r, g, b) in MODE_ART.items():
        write_png(root / "ui" / "modes" / "modeart" / (name + ".png"), 16, 16,
                  lambda x, y, c=(r, g, b): c + (255,) if (x + y) % 4 else (255, 255, 255, 255))


def write_sandbox_map(root):
    folder = root / "maps" / SANDBOX_MAP
    gltf = Gltf("map.bin")
    floor = gltf.add("materials", material("SkyFloor", [0.55, 0.6, 0.7, 1.0]))
    roots = [gltf.node("SkyFloor", mesh=gltf.mesh("SkyFloor", [gltf.primitive(Geometry().box((-HALF, -0.2, -HALF), (HALF, 0, HALF)), floor)]))]
    gltf.write(folder, "map.gltf", SANDBOX_MAP, roots)
    collision = Gltf("collision.bin")
    solid = collision.mesh("SkyFloor", [collision.primitive(Geometry(normals=False).box((-HALF, -0.2, -HALF), (HALF, 0, HALF)))])
    collision.write(folder, "collision.gltf", "collision", [collision.node("SkyFloor", mesh=solid)])
    write_json(folder / "colliders.json", [])
    verts = [[-HALF, 0.0, -HALF], [-HALF, 0.0, HALF], [HALF, 0.0, HALF], [HALF, 0.0, -HALF]]
    write_json(folder / "navmesh.json", {"verts": verts, "polys": [[0, 1, 2, 3]], "links": [[]]})
    write_json(folder / "info.json", {
        "markers": [{"name": "PlayerSpawnPoint", "position": [0.0, 0.0, 3.0]}],
        "lights": [{"name": "Sun", "type": 1, "color": [1.0, 1.0, 1.0], "intensity": 1.0, "direction": [-0.3, -1.0, -0.4]}],
        "render": {"ambient_sky": [0.6, 0.65, 0.75], "ambient_intensity": 1.0, "fog": False},
    })
    write_png(root / "previews" / (SANDBOX_MAP + ".png"), 64, 36, lambda x, y: (120 + x, 160, 200 - y, 255))


def add_levels(root):
    path = root / "weapons" / "balance.json"
    balance = json.loads(path.read_text()) if path.exists() else {}
    balance["levels"] = LEVELS
    write_json(path, balance)


def write_modes(root):
    write_mode_art(root)
    write_sandbox_map(root)
    add_levels(root)
