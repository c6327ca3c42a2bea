"""The lobby map: its scene, info and music."""

from .audio import chord, write_wav
from .formats import write_json
from .gltf import Geometry, Gltf, material


def write_lobby(root):
    folder = root / "maps" / "lobby"
    gltf = Gltf("map.bin")
    floor_mat = gltf.add("materials", material("LobbyFloor", [0.3, 0.32, 0.38, 1.0], roughness=0.4))
    wall_mat = gltf.add("materials", material("LobbyWall", [0.75, 0.72, 0.68, 1.0]))
    stand_mat = gltf.add("materials", material("Pedestal", [0.85, 0.65, 0.2, 1.0], metallic=1.0, roughness=0.3))
    roots = [
        gltf.node("LobbyFloor", mesh=gltf.mesh("LobbyFloor", [gltf.primitive(Geometry().box((-6, -0.2, -6), (6, 0, 6)), floor_mat)])),
        gltf.node("LobbyBackWall", mesh=gltf.mesh("LobbyBackWall", [gltf.primitive(Geometry().box((-6, 0, -6), (6, 4, -5.7)), wall_mat)])),
        gltf.node("Pedestal", mesh=gltf.mesh("Pedestal", [gltf.primitive(Geometry().box((-0.8, 0, -0.8), (0.8, 0.3, 0.8)), stand_mat)])),
        gltf.node("MainMenu_Pers_MainMenu", translation=[0.0, 0.3, 0.0], rotation=[0.0, 0.2588190451, 0.0, 0.9659258263]),
    ]
    gltf.write(folder, "map.gltf", "lobby", roots)
    write_json(folder / "info.json", {
        "markers": [],
        "lights": [{"name": "LobbyKey", "type": 1, "color": [1.0, 0.97, 0.92], "intensity": 1.0, "direction": [-0.3, -1.0, -0.6]}],
        "render": {"ambient_sky": [0.6, 0.6, 0.65], "ambient_intensity": 1.0, "fog": False},
        "cameras": [{"position": [0.0, 1.6, 4.5], "forward": [0.0, -0.15, -1.0], "up": [0.0, 1.0, 0.0], "fov": 45.0}],
    })
    write_wav(folder / "sounds" / "music.wav", chord([220.0, 277.18, 329.63], 2.0, 0.12))
