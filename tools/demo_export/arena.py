"""The demo arena: its scene, collision, colliders, navmesh, info, probes and preview."""

import struct

from .formats import RawJson, checker, write_bytes, write_json, write_png
from .effects import arena_effect_nodes
from .gltf import Geometry, Gltf, material, texture
from .team import team_spawn_markers


INNER = 11.75       # half size of the walkable floor inside the walls
WALL_HEIGHT = 3.0
LEDGE_HEIGHT = 0.4
BALCONY_HEIGHT = 1.5
DAIS_HEIGHT = 1.0
CEILING = (-INNER, -4.0, -6.0, 4.0, 2.2, 2.5)  # x0, z0, x1, z1, bottom, top

# Walkable regions by kind: (x0, z0, x1, z1). The navmesh and the geometry both come from these.
BALCONY = (-6.0, -INNER, 6.0, -8.0)
RAMP_TO_BALCONY = (-2.0, -8.0, 2.0, -4.0)
DAIS = (-INNER, 8.0, -6.0, INNER)
RAMP_TO_DAIS = (-INNER, 4.0, -6.0, 8.0)
LEDGE = (6.0, 4.0, INNER, INNER)
TRAMPOLINE = (8.0, -11.0, 10.0, -9.0)
# Crates: centre and full size; the pillar stands in a square of its own.
CRATES = [
    ("Crate1", (4.25, 0.6, 6.75), (1.5, 1.2, 1.5)),
    ("Crate2", (-3.5, 0.5, 1.5), (1.0, 1.0, 1.0)),
    ("Crate3", (-3.5, 1.4, 1.5), (1.0, 0.8, 1.0)),  # flush with the one below: a bot cannot jump the stack
    ("Crate4", (8.5, LEDGE_HEIGHT + 0.5, 9.0), (1.0, 1.0, 1.0)),
]
# Crates that are explosive props, so shots have hit colliders to strike: the hit box a little
# larger than the crate, so a shot meets it before the crate's own collider.
EXPLOSIVE_CRATES = {
    "Crate3": {"radius": 3.0, "damage_percent": 40.0, "respawn": 20.0, "box_center": [0.0, 0.0, 0.0], "box_size": [1.02, 0.82, 1.02]},
    "Crate4": [2.5, 0.0, 0.0, 30.0, [0.0, 0.0, 0.0], [1.02, 1.02, 1.02]],
}
PILLAR = (3.0, -1.0)
PILLAR_RADIUS = 0.4
PILLAR_HEIGHT = 3.0

ARENA_MARKERS = [
    ("PlayerSpawnPoint", (0.0, 0.0, 6.0)),
    ("BonusCreationZone1", (-8.0, 0.0, 0.0)),
    ("BonusCreationZone2", (0.0, BALCONY_HEIGHT, -10.0)),
    ("BonusCreationZone3", (9.0, LEDGE_HEIGHT, 6.0)),
    ("EnemyCreationZone1", (-10.0, 0.0, -10.0)),
    ("EnemyCreationZone2", (10.0, 0.0, -6.0)),
    ("EnemyCreationZone3", (-9.0, DAIS_HEIGHT, 10.0)),
    ("EnemyCreationZone4", (10.0, LEDGE_HEIGHT, 10.0)),
    ("MultyPlayerCreateZoneCommand1", (-9.0, 0.0, -2.0)),
    ("MultyPlayerCreateZoneCommand2", (9.0, 0.0, 2.0)),
]


def inside(rect, x, z):
    x0, z0, x1, z1 = rect
    return x0 <= x <= x1 and z0 <= z <= z1


def crate_rect(centre, size):
    return (centre[0] - size[0] / 2, centre[2] - size[2] / 2, centre[0] + size[0] / 2, centre[2] + size[2] / 2)


BLOCKED = [crate_rect(c, s) for _, c, s in CRATES if c[1] - s[1] / 2 < LEDGE_HEIGHT + 0.01] + [
    (PILLAR[0] - PILLAR_RADIUS, PILLAR[1] - PILLAR_RADIUS, PILLAR[0] + PILLAR_RADIUS, PILLAR[1] + PILLAR_RADIUS)
]


def surface_kind(x, z):
    """What stands at a point of the floor plan: a kind name, or None where nothing walkable is."""
    if any(inside(rect, x, z) for rect in BLOCKED):
        return None
    for kind, rect in (("balcony", BALCONY), ("ramp_balcony", RAMP_TO_BALCONY), ("dais", DAIS),
                       ("ramp_dais", RAMP_TO_DAIS), ("ledge", LEDGE), ("trampoline", TRAMPOLINE)):
        if inside(rect, x, z):
            return kind
    return "floor"


def surface_height(kind, z):
    if kind == "balcony":
        return BALCONY_HEIGHT
    if kind == "ramp_balcony":
        return (RAMP_TO_BALCONY[3] - z) / (RAMP_TO_BALCONY[3] - RAMP_TO_BALCONY[1]) * BALCONY_HEIGHT
    if kind == "dais":
        return DAIS_HEIGHT
    if kind == "ramp_dais":
        return (z - RAMP_TO_DAIS[1]) / (RAMP_TO_DAIS[3] - RAMP_TO_DAIS[1]) * DAIS_HEIGHT
    if kind == "ledge":
        return LEDGE_HEIGHT
    return 0.0


def arena_geometry_boxes():
    """Solid boxes of the arena shared by the visible and the collision scene: name -> (lo, hi)."""
    t = 0.25
    return {
        "Floor": ((-INNER - 2 * t, -0.2, -INNER - 2 * t), (INNER + 2 * t, 0.0, INNER + 2 * t)),
        "WallNorth": ((-INNER - 2 * t, 0.0, -INNER - 2 * t), (INNER + 2 * t, WALL_HEIGHT, -INNER)),
        "WallSouth": ((-INNER - 2 * t, 0.0, INNER), (INNER + 2 * t, WALL_HEIGHT, INNER + 2 * t)),
        "WallWest": ((-INNER - 2 * t, 0.0, -INNER), (-INNER, WALL_HEIGHT, INNER)),
        "WallEast": ((INNER, 0.0, -INNER), (INNER + 2 * t, WALL_HEIGHT, INNER)),
        "Balcony": ((BALCONY[0], 0.0, BALCONY[1]), (BALCONY[2], BALCONY_HEIGHT, BALCONY[3])),
        "Dais": ((DAIS[0], 0.0, DAIS[1]), (DAIS[2], DAIS_HEIGHT, DAIS[3])),
        "Ledge": ((LEDGE[0], 0.0, LEDGE[1]), (LEDGE[2], LEDGE_HEIGHT, LEDGE[3])),
        "LowCeiling": ((CEILING[0], CEILING[4], CEILING[1]), (CEILING[2], CEILING[5], CEILING[3])),
    }


def arena_ramps(geometry_factory):
    x0, z_top, x1, z_bottom = RAMP_TO_BALCONY
    dx0, dz_bottom, dx1, dz_top = RAMP_TO_DAIS
    return {
        "RampBalcony": geometry_factory().ramp(x0, x1, z_bottom, z_top, BALCONY_HEIGHT),
        "RampDais": geometry_factory().ramp(dx0, dx1, dz_bottom, dz_top, DAIS_HEIGHT),
    }


def write_arena_scene(folder):
    gltf = Gltf("map.bin")
    repeat = gltf.add("samplers", {"magFilter": 9729, "minFilter": 9987, "wrapS": 10497, "wrapT": 10497})
    floor_tex = texture(gltf, "floor.png", repeat)
    crate_tex = texture(gltf, "crate.png", repeat)
    mats = {
        "floor": gltf.add("materials", material("Floor", [1.0, 1.0, 1.0, 1.0], texture=floor_tex, extras={"shader": "Legacy Shaders/Diffuse"})),
        "wall": gltf.add("materials", material("Wall", [0.62, 0.58, 0.52, 1.0], roughness=0.9)),
        "ramp": gltf.add("materials", material("Ramp", [0.45, 0.5, 0.58, 1.0], roughness=0.7)),
        "crate": gltf.add("materials", material("Crate", [1.0, 1.0, 1.0, 1.0], texture=crate_tex)),
        "stone": gltf.add("materials", material("PillarStone", [0.7, 0.7, 0.72, 1.0], roughness=0.95)),
        "metal": gltf.add("materials", material("PillarMetal", [0.8, 0.62, 0.3, 1.0], metallic=1.0, roughness=0.35)),
        "pad": gltf.add("materials", material("TrampolinePad", [0.15, 0.75, 0.3, 1.0], unlit=True)),
        "glow": gltf.add("materials", material("TeleporterGlow", [0.3, 0.8, 1.0, 0.6], unlit=True, alpha="BLEND", extras={"blend": "add"})),
        "clouds": gltf.add("materials", material("CloudBand", [0.9, 0.93, 1.0, 1.0], unlit=True,
                                                 extras={"shader": "Unlit/Texture", "sky": {"mult": 1.2, "scroll": [0.05, 0.0], "fog": False}})),
        "glass": gltf.add("materials", material("GlassPane", [0.7, 0.85, 0.95, 0.5], roughness=0.1, alpha="BLEND",
                                                extras={"shader": "Legacy Shaders/Transparent/Diffuse"})),
        "skybox": gltf.add("materials", material("SkyboxCube", [0.5, 0.6, 0.8, 1.0], unlit=True, extras={"shader": "Skybox/6 Sided"})),
    }

    roots = []
    boxes = arena_geometry_boxes()
    # The floor carries a lightmap; its second UV set covers the lightmap's left half.
    floor = Geometry(uv1=True)
    floor.uv1_cell = (0.0, 0.0, 0.5, 1.0)
    floor.box(*boxes["Floor"], uv_scale=0.5)
    floor_mesh = gltf.mesh("Floor", [gltf.primitive(floor, mats["floor"])])
    roots.append(gltf.node("Floor", mesh=floor_mesh, extras={"lightmap": "lightmap_0.png", "lightmap_rect": [0.0, 0.0, 0.5, 1.0]}))

    walls = Geometry(uv1=True)
    walls.uv1_cell = (0.5, 0.0, 1.0, 1.0)
    for name in ("WallNorth", "WallSouth", "WallWest", "WallEast"):
        walls.box(*boxes[name], uv_scale=0.5)
    roots.append(gltf.node("Walls", mesh=gltf.mesh("Walls", [gltf.primitive(walls, mats["wall"])]),
                           extras={"lightmap": "lightmap_0.png", "lightmap_rect": [1.0, 0.0, 0.5, 1.0]}))

    for name in ("Balcony", "Dais", "Ledge", "LowCeiling"):
        roots.append(gltf.node(name, mesh=gltf.mesh(name, [gltf.primitive(Geometry().box(*boxes[name], uv_scale=0.5), mats["wall"])])))
    for name, ramp in arena_ramps(Geometry).items():
        roots.append(gltf.node(name, mesh=gltf.mesh(name, [gltf.primitive(ramp, mats["ramp"])])))

    for name, centre, size in CRATES:
        half = [s / 2 for s in size]
        cube = Geometry().box([-h for h in half], half)
        extras = RawJson('{"prop": "crate", "prop": "wooden crate"}') if name == "Crate1" else {"prop": "crate"}
        if name in EXPLOSIVE_CRATES:
            extras["explosive"] = EXPLOSIVE_CRATES[name]
        roots.append(gltf.node(name, mesh=gltf.mesh(name, [gltf.primitive(cube, mats["crate"])]), translation=list(centre), extras=extras))

    # One node, one mesh, two primitives: the stone shaft and the metal cap, two mesh children that
    # share the node's lightmap rectangle.
    r = PILLAR_RADIUS * 0.75
    shaft = Geometry(uv1=True).box((-r, 0.0, -r), (r, PILLAR_HEIGHT - 0.3, r))
    cap = Geometry(uv1=True).box((-PILLAR_RADIUS, PILLAR_HEIGHT - 0.3, -PILLAR_RADIUS), (PILLAR_RADIUS, PILLAR_HEIGHT, PILLAR_RADIUS))
    pillar_mesh = gltf.mesh("Pillar", [gltf.primitive(shaft, mats["stone"]), gltf.primitive(cap, mats["metal"])])
    roots.append(gltf.node("Pillar", mesh=pillar_mesh, translation=[PILLAR[0], 0.0, PILLAR[1]],
                           extras={"lightmap": "lightmap_0.png", "lightmap_rect": [0.0, 0.0, 0.25, 0.25]}))

    # A blended glass pane in the north-west corner, for the alpha fix.
    pane = Geometry().box((-9.0, 0.2, -10.1), (-7.0, 2.2, -9.9))
    roots.append(gltf.node("GlassPane", mesh=gltf.mesh("GlassPane", [gltf.primitive(pane, mats["glass"])])))

    x0, z0, x1, z1 = TRAMPOLINE
    pad = Geometry().box((x0 + 0.1, 0.0, z0 + 0.1), (x1 - 0.1, 0.2, z1 - 0.1))
    roots.append(gltf.node("TrampolinePad", mesh=gltf.mesh("TrampolinePad", [gltf.primitive(pad, mats["pad"])])))

    # A campaign exit of the kind the game removes from its maps.
    ring = Geometry().box((-0.6, 0.0, -0.1), (0.6, 2.0, 0.1))
    ring_node = gltf.node("PortalRing", mesh=gltf.mesh("PortalRing", [gltf.primitive(ring, mats["glow"])]))
    roots.append(gltf.node("CampaignExit", children=[ring_node], translation=[0.0, BALCONY_HEIGHT, -11.0],
                           extras={"got_to_next_level": True, "target": "level_2"}))

    band = Geometry()
    for lo, hi in (((-60, 8, -60), (60, 30, -59)), ((-60, 8, 59), (60, 30, 60)), ((-60, 8, -59), (-59, 30, 59)), ((59, 8, -59), (60, 30, 59))):
        band.box(lo, hi, uv_scale=0.02)
    roots.append(gltf.node("CloudBand", mesh=gltf.mesh("CloudBand", [gltf.primitive(band, mats["clouds"])])))
    sky = Geometry().box((-200, -200, -200), (200, 200, 200))
    roots.append(gltf.node("SkyboxCube", mesh=gltf.mesh("SkyboxCube", [gltf.primitive(sky, mats["skybox"])])))
    roots += arena_effect_nodes(gltf, folder)

    gltf.write(folder, "map.gltf", "arena", roots)
    write_png(folder / "floor.png", 32, 32, checker(32, 8, (178, 170, 150, 255), (120, 112, 100, 255)))
    write_png(folder / "crate.png", 32, 32, lambda x, y: (150, 100, 50, 255) if 3 < x < 28 and 3 < y < 28 else (90, 60, 30, 255))
    write_png(folder / "lightmap_0.png", 64, 32, lambda x, y: (200 - y * 2, 200 - y * 2, 180 - y * 2, 255))


def write_arena_collision(folder):
    gltf = Gltf("collision.bin")
    roots = []
    for name, (lo, hi) in arena_geometry_boxes().items():
        mesh = gltf.mesh(name, [gltf.primitive(Geometry(normals=False).box(lo, hi))])
        roots.append(gltf.node(name, mesh=mesh))
    for name, ramp in arena_ramps(lambda: Geometry(normals=False)).items():
        roots.append(gltf.node(name, mesh=gltf.mesh(name, [gltf.primitive(ramp)])))
    gltf.write(folder, "collision.gltf", "collision", roots)


def translation_matrix(x, y, z):
    return [1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, x, y, z, 1.0]


def write_arena_colliders(folder):
    records = []
    for name, centre, size in CRATES:
        records.append({"name": name, "kind": "box", "trigger": False, "world": translation_matrix(*centre), "size": list(size)})
    x0, z0, x1, z1 = TRAMPOLINE
    records.append({"name": "Trampoline", "kind": "box", "trigger": False,
                    "world": translation_matrix((x0 + x1) / 2, 0.1, (z0 + z1) / 2), "size": [x1 - x0, 0.2, z1 - z0],
                    "tag": "Trampoline"})
    records.append({"name": "PillarCapsule", "kind": "capsule", "trigger": False,
                    "world": translation_matrix(PILLAR[0], 0.0, PILLAR[1]), "center": [0.0, PILLAR_HEIGHT / 2, 0.0],
                    "radius": PILLAR_RADIUS, "height": PILLAR_HEIGHT, "direction": 1})
    records.append({"name": "DeadZoneBelow", "kind": "box", "trigger": True,
                    "world": translation_matrix(0.0, -30.0, 0.0), "size": [200.0, 10.0, 200.0]})
    write_json(folder / "colliders.json", records)


def write_arena_navmesh(folder):
    """Polygons of the floor plan: the plan is cut on every region edge, cells of one kind merged
    along x, and neighbours linked where their shared edge meets at the same height."""
    regions = [BALCONY, RAMP_TO_BALCONY, DAIS, RAMP_TO_DAIS, LEDGE, TRAMPOLINE] + BLOCKED
    xs = sorted({-INNER, INNER} | {r[0] for r in regions} | {r[2] for r in regions})
    zs = sorted({-INNER, INNER} | {r[1] for r in regions} | {r[3] for r in regions})
    rects = []  # (x0, z0, x1, z1, kind)
    for z0, z1 in zip(zs, zs[1:]):
        row = []
        for x0, x1 in zip(xs, xs[1:]):
            kind = surface_kind((x0 + x1) / 2, (z0 + z1) / 2)
            if kind is None:
                continue
            if row and row[-1][4] == kind and row[-1][2] == x0:
                row[-1] = (row[-1][0], z0, x1, z1, kind)
            else:
                row.append((x0, z0, x1, z1, kind))
        rects.extend(row)

    verts, vert_index, polys = [], {}, []

    def vertex(x, z, kind):
        point = (round(x, 4), round(surface_height(kind, z), 4), round(z, 4))
        if point not in vert_index:
            vert_index[point] = len(verts)
            verts.append(list(point))
        return vert_index[point]

    for x0, z0, x1, z1, kind in rects:
        polys.append([vertex(x0, z0, kind), vertex(x0, z1, kind), vertex(x1, z1, kind), vertex(x1, z0, kind)])

    def portal(a, b):
        """The shared edge piece of two rectangles, or None."""
        ax0, az0, ax1, az1, _ = a
        bx0, bz0, bx1, bz1, _ = b
        if ax1 == bx0 or bx1 == ax0:
            x = ax1 if ax1 == bx0 else ax0
            lo, hi = max(az0, bz0), min(az1, bz1)
            return ((x, lo), (x, hi)) if hi - lo > 1e-6 else None
        if az1 == bz0 or bz1 == az0:
            z = az1 if az1 == bz0 else az0
            lo, hi = max(ax0, bx0), min(ax1, bx1)
            return ((lo, z), (hi, z)) if hi - lo > 1e-6 else None
        return None

    links = []
    for i, a in enumerate(rects):
        own = []
        for j, b in enumerate(rects):
            if i == j:
                continue
            ends = portal(a, b)
            if ends is None:
                continue
            heights = [(surface_height(a[4], z), surface_height(b[4], z)) for _, z in ends]
            if any(abs(ha - hb) > LEDGE_HEIGHT + 0.05 for ha, hb in heights):
                continue
            own.append([j] + [[round(x, 4), round(max(h), 4), round(z, 4)] for (x, z), h in zip(ends, heights)])
        links.append(own)
    write_json(folder / "navmesh.json", {"verts": verts, "polys": polys, "links": links})


def write_arena_info(folder):
    info = {
        "markers": [{"name": name, "position": list(position)} for name, position in ARENA_MARKERS + team_spawn_markers()],
        "lightmap_scale": 1.5,
        "render": {
            "ambient_mode": 0,
            "ambient_sky": [0.52, 0.58, 0.68],
            "ambient_intensity": 0.8,
            "fog": True,
            "fog_color": [0.62, 0.7, 0.8],
            "fog_mode": 1,
            "fog_start": 25.0,
            "fog_end": 90.0,
            "fog_density": None,
        },
        "lights": [
            {"name": "Sun", "type": 1, "color": [1.0, 0.95, 0.86], "intensity": 1.1, "direction": [-0.35, -1.0, -0.25], "baked": 4},
            {"name": "BalconyLamp", "type": 2, "color": [1.0, 0.8, 0.55], "intensity": 2.0, "direction": [0.0, -1.0, 0.0],
             "position": [0.0, 2.8, -10.0], "range": 8.0},
            {"name": "CrateSpot", "type": 0, "color": [0.7, 0.85, 1.0], "intensity": 3.0, "direction": [0.0, -1.0, 0.2],
             "position": [4.0, 2.9, 5.0], "range": 7, "spot_angle": 60.0},
            {"name": "BakedFill", "type": 2, "color": [0.5, 0.5, 0.6], "intensity": 1.0, "direction": [0.0, -1.0, 0.0],
             "position": [-8.0, 2.0, 0.0], "range": 6.0, "baked": 2},
        ],
        "skybox": {"png": "sky.png", "tint": [0.9, 0.95, 1.0], "rotation": 30.0},
    }
    write_json(folder / "info.json", info)
    faces = [(150, 180, 230), (140, 170, 220), (110, 150, 230), (90, 85, 80), (160, 185, 235), (130, 160, 215)]
    write_png(folder / "sky.png", 8, 48, lambda x, y: faces[y // 8] + (255,))


def half_bits(value):
    return struct.unpack("<H", struct.pack("<e", value))[0]


def write_arena_probes(folder):
    nx, ny, nz = 4, 2, 4
    write_json(folder / "probes.json", {"resolution": [nx, ny, nz], "min": [-9.0, 0.5, -9.0], "max": [9.0, 3.5, 9.0]})
    # Light from above is sky blue, from below the floor's warm bounce, sideways in between.
    direction_colours = [(0.5, 0.5, 0.55), (0.45, 0.45, 0.5), (0.6, 0.7, 0.9), (0.35, 0.3, 0.25), (0.5, 0.52, 0.58), (0.48, 0.5, 0.55)]
    texels = {}
    for k in range(nz):
        for j in range(ny):
            for i in range(nx):
                fade = 1.0 - 0.1 * j
                for d, (r, g, b) in enumerate(direction_colours):
                    axis, negative = divmod(d, 2)
                    texels[(i, j + (ny if negative else 0), k + axis * nz)] = (r * fade, g * fade, b * fade, 1.0)
    data = bytearray()
    for z in range(3 * nz):
        for y in range(2 * ny):
            for x in range(nx):
                data.extend(struct.pack("<4H", *(half_bits(c) for c in texels[(x, y, z)])))
    write_bytes(folder / "probes.bin", bytes(data))


def write_arena(root):
    folder = root / "maps" / "arena"
    write_arena_scene(folder)
    write_arena_collision(folder)
    write_arena_colliders(folder)
    write_arena_navmesh(folder)
    write_arena_info(folder)
    write_arena_probes(folder)
    write_png(root / "previews" / "arena.png", 64, 36, lambda x, y: (60 + x * 2, 90 + y * 2, 140, 255))
