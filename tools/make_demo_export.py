#!/usr/bin/env python3
"""Writes the demo export tree: a small original arena, a lobby, a skinned character, sounds and
the shared map tables, in the formats the game reads from a real export.

Usage: make_demo_export.py OUT_DIR

Python 3 standard library only. The output is byte-for-byte the same on every run. The tree is
written beside OUT_DIR first and then swapped in, so a failed run leaves the old tree whole.
Each group of files has its own write_* function; a feature that reads more files adds one.
"""

import math
import os
import shutil
import struct
import sys
import wave
import zlib
from pathlib import Path

# ---- JSON ---------------------------------------------------------------------------------------


class RawJson:
    """JSON text written as it stands (for example an object with a key given twice)."""

    def __init__(self, text):
        self.text = text


def json_text(value, indent=0):
    """Deterministic pretty JSON: two-space indent, keys in insertion order, shortest floats."""
    pad = "  " * indent
    inner = "  " * (indent + 1)
    if isinstance(value, RawJson):
        return value.text
    if value is None:
        return "null"
    if value is True:
        return "true"
    if value is False:
        return "false"
    if isinstance(value, int):
        return str(value)
    if isinstance(value, float):
        if not math.isfinite(value):
            raise ValueError("JSON has no text for %r" % value)
        return repr(value)
    if isinstance(value, str):
        return json_string(value)
    if isinstance(value, (list, tuple)):
        if not value:
            return "[]"
        if all(isinstance(item, (int, float)) and not isinstance(item, bool) for item in value):
            return "[" + ", ".join(json_text(item) for item in value) + "]"
        return "[\n" + ",\n".join(inner + json_text(item, indent + 1) for item in value) + "\n" + pad + "]"
    if isinstance(value, dict):
        if not value:
            return "{}"
        members = (inner + json_string(key) + ": " + json_text(item, indent + 1) for key, item in value.items())
        return "{\n" + ",\n".join(members) + "\n" + pad + "}"
    raise TypeError("no JSON text for %r" % type(value))


def json_string(text):
    out = ['"']
    for ch in text:
        if ch == '"':
            out.append('\\"')
        elif ch == "\\":
            out.append("\\\\")
        elif ord(ch) < 0x20:
            out.append("\\u%04x" % ord(ch))
        else:
            out.append(ch)
    out.append('"')
    return "".join(out)


def write_json(path, value):
    write_bytes(path, (json_text(value) + "\n").encode("utf-8"))


def write_bytes(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data)


# ---- PNG ----------------------------------------------------------------------------------------


def png_bytes(width, height, pixel):
    """An 8-bit RGBA PNG; pixel(x, y) gives (r, g, b, a) in 0..255."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # filter type none
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")


def write_png(path, width, height, pixel):
    write_bytes(path, png_bytes(width, height, pixel))


def checker(size, cell, light, dark):
    def pixel(x, y):
        return light if ((x // cell) + (y // cell)) % 2 == 0 else dark

    return pixel


# ---- glTF ---------------------------------------------------------------------------------------

FLOAT = 5126
UNSIGNED_SHORT = 5123
UNSIGNED_BYTE = 5121
ARRAY_BUFFER = 34962
ELEMENT_ARRAY_BUFFER = 34963
TYPE_SIZES = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}
COMPONENT_FORMATS = {FLOAT: "f", UNSIGNED_SHORT: "H", UNSIGNED_BYTE: "B"}


class Gltf:
    """Collects one glTF document with a single .bin buffer."""

    def __init__(self, bin_name):
        self.bin_name = bin_name
        self.data = bytearray()
        self.doc = {
            "asset": {"version": "2.0", "generator": "make_demo_export.py"},
            "scene": 0,
            "scenes": [],
            "nodes": [],
            "meshes": [],
            "materials": [],
            "accessors": [],
            "bufferViews": [],
        }

    def accessor(self, kind, component, values, target=None, bounds=False):
        """Packs flat values into a new buffer view and returns the accessor index."""
        width = TYPE_SIZES[kind]
        count = len(values) // width
        while len(self.data) % 4:
            self.data.append(0)
        offset = len(self.data)
        self.data.extend(struct.pack("<%d%s" % (len(values), COMPONENT_FORMATS[component]), *values))
        view = {"buffer": 0, "byteOffset": offset, "byteLength": len(self.data) - offset}
        if target is not None:
            view["target"] = target
        self.doc["bufferViews"].append(view)
        accessor = {"bufferView": len(self.doc["bufferViews"]) - 1, "componentType": component, "count": count, "type": kind}
        if bounds:
            columns = [values[i::width] for i in range(width)]
            accessor["min"] = [min(column) for column in columns]
            accessor["max"] = [max(column) for column in columns]
        self.doc["accessors"].append(accessor)
        return len(self.doc["accessors"]) - 1

    def add(self, key, item):
        self.doc.setdefault(key, []).append(item)
        return len(self.doc[key]) - 1

    def primitive(self, geometry, material=None):
        attributes = {"POSITION": self.accessor("VEC3", FLOAT, geometry.positions, ARRAY_BUFFER, bounds=True)}
        if geometry.normals:
            attributes["NORMAL"] = self.accessor("VEC3", FLOAT, geometry.normals, ARRAY_BUFFER)
        if geometry.uv0:
            attributes["TEXCOORD_0"] = self.accessor("VEC2", FLOAT, geometry.uv0, ARRAY_BUFFER)
        if geometry.uv1:
            attributes["TEXCOORD_1"] = self.accessor("VEC2", FLOAT, geometry.uv1, ARRAY_BUFFER)
        if geometry.joints:
            attributes["JOINTS_0"] = self.accessor("VEC4", UNSIGNED_BYTE, geometry.joints, ARRAY_BUFFER)
            attributes["WEIGHTS_0"] = self.accessor("VEC4", FLOAT, geometry.weights, ARRAY_BUFFER)
        out = {"attributes": attributes, "indices": self.accessor("SCALAR", UNSIGNED_SHORT, geometry.indices, ELEMENT_ARRAY_BUFFER)}
        if material is not None:
            out["material"] = material
        return out

    def mesh(self, name, primitives):
        return self.add("meshes", {"name": name, "primitives": primitives})

    def node(self, name, **fields):
        node = {"name": name}
        node.update(fields)
        return self.add("nodes", node)

    def write(self, folder, gltf_name, scene_name, roots):
        self.doc["scenes"].append({"name": scene_name, "nodes": roots})
        self.doc["buffers"] = [{"uri": self.bin_name, "byteLength": len(self.data)}]
        for key in [k for k, v in self.doc.items() if v == []]:
            del self.doc[key]
        write_json(folder / gltf_name, self.doc)
        write_bytes(folder / self.bin_name, bytes(self.data))


class Geometry:
    """Triangles with optional normals, two UV sets and skin weights, built from boxes and wedges."""

    def __init__(self, normals=True, uv1=False, skinned=False):
        self.positions, self.normals, self.uv0, self.uv1 = [], [], [], []
        self.joints, self.weights, self.indices = [], [], []
        self.with_normals, self.with_uv1, self.skinned = normals, uv1, skinned
        self.uv1_cell = (0.0, 0.0, 1.0, 1.0)

    def face(self, corners, outward, uv_size, joint=0):
        """A flat triangle or quad; its winding is turned to face `outward`."""
        a, b, c = corners[0], corners[1], corners[2]
        e1 = [b[i] - a[i] for i in range(3)]
        e2 = [c[i] - a[i] for i in range(3)]
        n = [e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]]
        if sum(n[i] * outward[i] for i in range(3)) < 0:
            corners = corners[::-1]
            n = [-v for v in n]
        length = math.sqrt(sum(v * v for v in n))
        normal = [v / length for v in n]
        base = len(self.positions) // 3
        u, v = uv_size
        for corner, (s, t) in zip(corners, [(0, 0), (1, 0), (1, 1), (0, 1)]):
            self.positions.extend(corner)
            if self.with_normals:
                self.normals.extend(normal)
                self.uv0.extend([s * u, t * v])
            if self.with_uv1:
                x0, y0, x1, y1 = self.uv1_cell
                self.uv1.extend([x0 + (x1 - x0) * s, y0 + (y1 - y0) * t])
            if self.skinned:
                self.joints.extend([joint, 0, 0, 0])
                self.weights.extend([1.0, 0.0, 0.0, 0.0])
        self.indices.extend([base, base + 1, base + 2])
        if len(corners) == 4:
            self.indices.extend([base, base + 2, base + 3])

    def box(self, lo, hi, joint=0, uv_scale=1.0):
        (x0, y0, z0), (x1, y1, z1) = lo, hi
        sx, sy, sz = (x1 - x0) * uv_scale, (y1 - y0) * uv_scale, (z1 - z0) * uv_scale
        self.face([(x0, y1, z0), (x0, y1, z1), (x1, y1, z1), (x1, y1, z0)], (0, 1, 0), (sx, sz), joint)
        self.face([(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)], (0, -1, 0), (sx, sz), joint)
        self.face([(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)], (0, 0, 1), (sx, sy), joint)
        self.face([(x1, y0, z0), (x0, y0, z0), (x0, y1, z0), (x1, y1, z0)], (0, 0, -1), (sx, sy), joint)
        self.face([(x1, y0, z1), (x1, y0, z0), (x1, y1, z0), (x1, y1, z1)], (1, 0, 0), (sz, sy), joint)
        self.face([(x0, y0, z0), (x0, y0, z1), (x0, y1, z1), (x0, y1, z0)], (-1, 0, 0), (sz, sy), joint)
        return self

    def ramp(self, x0, x1, z_low, z_high, height):
        """A wedge rising from y 0 at z_low to `height` at z_high, solid underneath."""
        up_slope = math.copysign(1.0, z_high - z_low)
        run = abs(z_high - z_low)
        slope = math.hypot(run, height)
        self.face([(x0, 0, z_low), (x1, 0, z_low), (x1, height, z_high), (x0, height, z_high)], (0, 1, 0), (x1 - x0, slope))
        self.face([(x0, 0, z_high), (x1, 0, z_high), (x1, height, z_high), (x0, height, z_high)], (0, 0, up_slope), (x1 - x0, height))
        self.face([(x0, 0, z_low), (x1, 0, z_low), (x1, 0, z_high), (x0, 0, z_high)], (0, -1, 0), (x1 - x0, run))
        for x, side in ((x0, -1), (x1, 1)):
            self.face([(x, 0, z_low), (x, 0, z_high), (x, height, z_high)], (side, 0, 0), (run, height))
        return self


def material(name, colour, metallic=0.0, roughness=0.8, texture=None, extras=None, unlit=False, alpha=None):
    out = {"name": name, "pbrMetallicRoughness": {"baseColorFactor": colour, "metallicFactor": metallic, "roughnessFactor": roughness}}
    if texture is not None:
        out["pbrMetallicRoughness"]["baseColorTexture"] = {"index": texture}
    if alpha is not None:
        out["alphaMode"] = alpha
    if unlit:
        out["extensions"] = {"KHR_materials_unlit": {}}
    if extras is not None:
        out["extras"] = extras
    return out


def texture(gltf, uri, sampler):
    image = gltf.add("images", {"uri": uri})
    return gltf.add("textures", {"source": image, "sampler": sampler})


# ---- The arena ----------------------------------------------------------------------------------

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
    ("Crate3", (-3.5, 1.4, 1.5), (0.8, 0.8, 0.8)),
    ("Crate4", (8.5, LEDGE_HEIGHT + 0.5, 9.0), (1.0, 1.0, 1.0)),
]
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
        "skybox": gltf.add("materials", material("SkyboxCube", [0.5, 0.6, 0.8, 1.0], unlit=True, extras={"shader": "Skybox/6 Sided"})),
    }
    gltf.doc["extensionsUsed"] = ["KHR_materials_unlit"]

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
        roots.append(gltf.node(name, mesh=gltf.mesh(name, [gltf.primitive(cube, mats["crate"])]), translation=list(centre), extras=extras))

    # One node, one mesh, two primitives: the stone shaft and the metal cap.
    r = PILLAR_RADIUS * 0.75
    shaft = Geometry().box((-r, 0.0, -r), (r, PILLAR_HEIGHT - 0.3, r))
    cap = Geometry().box((-PILLAR_RADIUS, PILLAR_HEIGHT - 0.3, -PILLAR_RADIUS), (PILLAR_RADIUS, PILLAR_HEIGHT, PILLAR_RADIUS))
    pillar_mesh = gltf.mesh("Pillar", [gltf.primitive(shaft, mats["stone"]), gltf.primitive(cap, mats["metal"])])
    roots.append(gltf.node("Pillar", mesh=pillar_mesh, translation=[PILLAR[0], 0.0, PILLAR[1]]))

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
        "markers": [{"name": name, "position": list(position)} for name, position in ARENA_MARKERS],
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


# ---- The lobby ----------------------------------------------------------------------------------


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


# ---- Shared map tables --------------------------------------------------------------------------


def write_map_tables(root):
    maps = root / "maps"
    write_json(maps / "scenes.json", {
        "arena": {"short": "Demo Arena", "gravity": -11.0},
        "lobby": {"short": "Lobby"},
    })
    write_json(maps / "modes.json", {"TeamFight": ["arena"], "Survival": ["arena"]})
    write_json(maps / "postprocess.json", {
        "DefaultGraphics": {
            "Bloom": {"enabled": True, "intensity": 1.5, "threshold": 1.1, "diffusion": 7.0},
            "ColorGrading": {"enabled": True, "saturation": 5.0, "contrast": 5.0},
        },
        "Menu_Custom": {
            "Bloom": {"intensity": 2.0, "threshold": 0.9},
            "ColorGrading": {"temperature": 8.0, "brightness": 4.0},
            "LensDistortion": {"intensity": -12.0},
        },
        "arena": {
            "AmbientOcclusion": {"enabled": True, "active": True},
            "Bloom": {"enabled": True, "intensity": 2.0, "threshold": 1.0, "diffusion": 6.0},
            "ChromaticAberration": {"active": True, "intensity": 0.15},
            "ColorGrading": {"temperature": 6.0, "hueShift": 0.0, "saturation": 10.0, "contrast": 8.0, "brightness": 0.0},
            "MotionBlur": {"enabled": False, "shutterAngle": 180.0, "sampleCount": 8},
            "LensDistortion": None,
        },
    })


# ---- The skinned character ----------------------------------------------------------------------

# Joint name, parent index, rest translation relative to the parent.
JOINTS = [
    ("Hips", None, (0.0, 0.95, 0.0)),
    ("Spine", 0, (0.0, 0.2, 0.0)),
    ("Head", 1, (0.0, 0.55, 0.0)),
    ("LegL", 0, (0.12, -0.05, 0.0)),
    ("LegR", 0, (-0.12, -0.05, 0.0)),
]


def joint_origin(index):
    x = y = z = 0.0
    while index is not None:
        name, parent, (tx, ty, tz) = JOINTS[index]
        x, y, z = x + tx, y + ty, z + tz
        index = parent
    return x, y, z


def quat_about(axis, degrees):
    h = math.radians(degrees) / 2
    s = math.sin(h)
    return [axis[0] * s, axis[1] * s, axis[2] * s, math.cos(h)]


def write_character(folder, gltf_name, bin_name):
    gltf = Gltf(bin_name)
    skin_mat = gltf.add("materials", material("BodySuit", [0.35, 0.45, 0.7, 1.0], roughness=0.6))
    body = Geometry(skinned=True)
    hips, spine, head, leg_l, leg_r = (joint_origin(i) for i in range(5))
    body.box((hips[0] - 0.2, hips[1] - 0.1, -0.12), (hips[0] + 0.2, spine[1], 0.12), joint=0)
    body.box((spine[0] - 0.22, spine[1], -0.13), (spine[0] + 0.22, head[1] - 0.05, 0.13), joint=1)
    body.box((head[0] - 0.12, head[1], -0.12), (head[0] + 0.12, head[1] + 0.26, 0.12), joint=2)
    body.box((leg_l[0] - 0.08, 0.0, -0.08), (leg_l[0] + 0.08, leg_l[1], 0.08), joint=3)
    body.box((leg_r[0] - 0.08, 0.0, -0.08), (leg_r[0] + 0.08, leg_r[1], 0.08), joint=4)
    mesh = gltf.mesh("Body", [gltf.primitive(body, skin_mat)])

    first_joint = len(gltf.doc["nodes"])
    children = {i: [first_joint + c for c, (_, p, _) in enumerate(JOINTS) if p == i] for i in range(len(JOINTS))}
    for i, (name, _, t) in enumerate(JOINTS):
        fields = {"translation": list(t)}
        if children[i]:
            fields["children"] = children[i]
        gltf.node(name, **fields)
    inverse_binds = []
    for i in range(len(JOINTS)):
        x, y, z = joint_origin(i)
        inverse_binds.extend(translation_matrix(-x, -y, -z))
    skin = gltf.add("skins", {"name": "BodySkin", "joints": [first_joint + i for i in range(len(JOINTS))], "skeleton": first_joint,
                              "inverseBindMatrices": gltf.accessor("MAT4", FLOAT, inverse_binds)})
    body_node = gltf.node("Body", mesh=mesh, skin=skin)
    root = gltf.node("Character", children=[body_node, first_joint])

    def clip(name, duration, channels):
        """channels: (joint index, path, [keyframe values]); keys evenly spaced, the last equal to the first."""
        samplers, targets = [], []
        for joint, path, keys in channels:
            times = [duration * k / (len(keys) - 1) for k in range(len(keys))]
            kind = "VEC4" if path == "rotation" else "VEC3"
            samplers.append({"input": gltf.accessor("SCALAR", FLOAT, times, bounds=True),
                             "output": gltf.accessor(kind, FLOAT, [c for key in keys for c in key]), "interpolation": "LINEAR"})
            targets.append({"sampler": len(samplers) - 1, "target": {"node": first_joint + joint, "path": path}})
        gltf.add("animations", {"name": name, "channels": targets, "samplers": samplers})

    clip("Idle", 2.0, [
        (1, "rotation", [quat_about((1, 0, 0), 0), quat_about((1, 0, 0), 4), quat_about((1, 0, 0), 0)]),
        (2, "rotation", [quat_about((0, 1, 0), -6), quat_about((0, 1, 0), 6), quat_about((0, 1, 0), -6)]),
    ])
    bob = JOINTS[0][2]
    clip("Run", 0.8, [
        (0, "translation", [list(bob), [bob[0], bob[1] + 0.05, bob[2]], list(bob), [bob[0], bob[1] + 0.05, bob[2]], list(bob)]),
        (3, "rotation", [quat_about((1, 0, 0), 35), quat_about((1, 0, 0), 0), quat_about((1, 0, 0), -35), quat_about((1, 0, 0), 0), quat_about((1, 0, 0), 35)]),
        (4, "rotation", [quat_about((1, 0, 0), -35), quat_about((1, 0, 0), 0), quat_about((1, 0, 0), 35), quat_about((1, 0, 0), 0), quat_about((1, 0, 0), -35)]),
    ])
    gltf.write(folder, gltf_name, "character", [root])


def write_characters(root):
    write_character(root / "characters" / "player_body", "body.gltf", "body.bin")
    write_character(root / "characters" / "default", "character.gltf", "character.bin")


# ---- Sounds -------------------------------------------------------------------------------------

RATE = 22050


def envelope(i, count, attack=0.005):
    t = i / RATE
    rise = min(1.0, t / attack) if attack else 1.0
    return rise * (1.0 - i / count) ** 2


def tone(frequency, seconds, volume=0.5, sweep_to=None):
    count = int(RATE * seconds)
    out, phase = [], 0.0
    for i in range(count):
        f = frequency if sweep_to is None else frequency + (sweep_to - frequency) * i / count
        phase += 2 * math.pi * f / RATE
        out.append(volume * envelope(i, count) * math.sin(phase))
    return out


def noise(seconds, volume=0.5, seed=1, smooth=0.5):
    """A low-passed noise burst from a 32-bit xorshift, so every run writes the same bytes."""
    count = int(RATE * seconds)
    out, state, last = [], seed, 0.0
    for i in range(count):
        state ^= (state << 13) & 0xFFFFFFFF
        state ^= state >> 17
        state ^= (state << 5) & 0xFFFFFFFF
        white = state / 0x7FFFFFFF - 1.0
        last = last * smooth + white * (1.0 - smooth)
        out.append(volume * envelope(i, count, attack=0.001) * last)
    return out


def chord(frequencies, seconds, volume):
    count = int(RATE * seconds)
    return [volume * sum(math.sin(2 * math.pi * f * i / RATE) for f in frequencies) / len(frequencies) for i in range(count)]


def write_wav(path, samples):
    path.parent.mkdir(parents=True, exist_ok=True)
    frames = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * 32767))))) for s in samples)
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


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
    },
    "ui": {"Click": [("ui/click.wav", lambda: tone(900, 0.05, 0.4))]},
    "lobby": {"arsenalLobbyButtonSound": [("ui/click_low.wav", lambda: tone(600, 0.07, 0.4))]},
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


# ---- Entry --------------------------------------------------------------------------------------

WRITERS = [write_arena, write_lobby, write_map_tables, write_characters, write_sounds]


def main(argv):
    if len(argv) != 2:
        print("usage: make_demo_export.py OUT_DIR", file=sys.stderr)
        return 2
    out = Path(argv[1]).resolve()
    fresh = out.with_name(out.name + ".new")
    stale = out.with_name(out.name + ".old")
    for leftover in (fresh, stale):
        shutil.rmtree(leftover, ignore_errors=True)
    fresh.mkdir(parents=True)
    for write in WRITERS:
        write(fresh)
    (fresh / ".stamp").write_text("demo export tree\n")
    if out.exists():
        os.replace(out, stale)
    os.replace(fresh, out)
    shutil.rmtree(stale, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
