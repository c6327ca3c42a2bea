"""The gallery map: a floor and a large unlit checker wall, a view whose post effects show plainly.

It has no navmesh, so the mode select does not list it; it is started by name."""

from .formats import checker, write_json, write_png
from .gltf import Geometry, Gltf, material, texture

# The floor lies well below the view from (0, 2, 4), so the wall fills the whole picture.
FLOOR_TOP = -8.0
FLOOR = ((-30.0, FLOOR_TOP - 0.2, -10.0), (30.0, FLOOR_TOP, 6.0))
WALL = ((-30.0, -20.0, -4.3), (30.0, 24.0, -4.0))
NEAREST = 9728


def write_gallery_scene(folder):
    gltf = Gltf("map.bin")
    sharp = gltf.add("samplers", {"magFilter": NEAREST, "minFilter": NEAREST, "wrapS": 10497, "wrapT": 10497})
    wall_tex = texture(gltf, "checker.png", sharp)
    wall_mat = gltf.add("materials", material("GalleryWall", [1.0, 1.0, 1.0, 1.0], texture=wall_tex, unlit=True))
    floor_mat = gltf.add("materials", material("GalleryFloor", [0.35, 0.35, 0.4, 1.0]))
    roots = [
        gltf.node("GalleryFloor", mesh=gltf.mesh("GalleryFloor", [gltf.primitive(Geometry().box(*FLOOR), floor_mat)])),
        # An eighth of a texture per metre: one 8-texel check per two metres.
        gltf.node("GalleryWall", mesh=gltf.mesh("GalleryWall", [gltf.primitive(Geometry().box(*WALL, uv_scale=0.125), wall_mat)])),
    ]
    gltf.write(folder, "map.gltf", "gallery", roots)
    write_png(folder / "checker.png", 32, 32, checker(32, 8, (235, 220, 60, 255), (30, 60, 160, 255)))


def write_gallery_collision(folder):
    gltf = Gltf("collision.bin")
    roots = [gltf.node(name, mesh=gltf.mesh(name, [gltf.primitive(Geometry(normals=False).box(*box))]))
             for name, box in (("GalleryFloor", FLOOR), ("GalleryWall", WALL))]
    gltf.write(folder, "collision.gltf", "collision", roots)


def write_gallery(root):
    folder = root / "maps" / "gallery"
    write_gallery_scene(folder)
    write_gallery_collision(folder)
    write_json(folder / "colliders.json", [])
    write_json(folder / "info.json", {
        "markers": [{"name": "PlayerSpawnPoint", "position": [0.0, FLOOR_TOP, 3.0]}],
        "lights": [{"name": "GalleryKey", "type": 1, "color": [1.0, 1.0, 1.0], "intensity": 1.0, "direction": [0.2, -1.0, -0.4]}],
        "render": {"ambient_sky": [0.5, 0.5, 0.55], "ambient_intensity": 1.0, "fog": False},
    })
