"""glTF scenes: buffers, accessors, meshes, materials and nodes."""

import math
import struct

from .formats import write_bytes, write_json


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

    def animation(self, name, duration, channels):
        """channels: (node index, path, [keyframe values]); keys evenly spaced over the duration."""
        samplers, targets = [], []
        for node, path, keys in channels:
            times = [duration * k / (len(keys) - 1) for k in range(len(keys))]
            kind = "VEC4" if path == "rotation" else "VEC3"
            samplers.append({"input": self.accessor("SCALAR", FLOAT, times, bounds=True),
                             "output": self.accessor(kind, FLOAT, [c for key in keys for c in key]), "interpolation": "LINEAR"})
            targets.append({"sampler": len(samplers) - 1, "target": {"node": node, "path": path}})
        return self.add("animations", {"name": name, "channels": targets, "samplers": samplers})

    def mesh(self, name, primitives):
        return self.add("meshes", {"name": name, "primitives": primitives})

    def node(self, name, **fields):
        node = {"name": name}
        node.update(fields)
        return self.add("nodes", node)

    def write(self, folder, gltf_name, scene_name, roots):
        self.doc["scenes"].append({"name": scene_name, "nodes": roots})
        self.doc["buffers"] = [{"uri": self.bin_name, "byteLength": len(self.data)}]
        used = sorted(extensions_in(self.doc))
        if used:
            self.doc["extensionsUsed"] = used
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


def extensions_in(value):
    """The names of every extension object in a document, which glTF wants listed in extensionsUsed."""
    found = set()
    if isinstance(value, dict):
        found.update(value.get("extensions", {}))
        for item in value.values():
            found |= extensions_in(item)
    elif isinstance(value, list):
        for item in value:
            found |= extensions_in(item)
    return found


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
