#!/usr/bin/env python3
"""Checks every .gltf file under a folder against the glTF 2.0 rules a file can be held to without a
renderer: the asset version, extensions listed in extensionsUsed (and required ones among them),
indices that name existing objects, buffer views inside their buffers and accessors inside their
views, POSITION accessors with their bounds, and buffers whose files hold their byteLength.

Usage: check_gltf.py FOLDER   (exit 1 and one line per fault when a file breaks a rule)
"""

import json
import sys
from pathlib import Path

COMPONENT_SIZES = {5120: 1, 5121: 1, 5122: 2, 5123: 2, 5125: 4, 5126: 4}
TYPE_SIZES = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT2": 4, "MAT3": 9, "MAT4": 16}


def extensions_in(value):
    found = set()
    if isinstance(value, dict):
        found.update(value.get("extensions", {}))
        for key, item in value.items():
            if key != "extras":
                found |= extensions_in(item)
    elif isinstance(value, list):
        for item in value:
            found |= extensions_in(item)
    return found


def index_faults(doc):
    """Every reference that names an object the document lacks."""
    count = {key: len(doc.get(key, [])) for key in
             ("accessors", "bufferViews", "buffers", "images", "materials", "meshes", "nodes", "samplers", "scenes",
              "skins", "textures", "cameras")}
    faults = []

    def check(where, key, index):
        if not isinstance(index, int) or not 0 <= index < count[key]:
            faults.append(f"{where} names {key}[{index}] of {count[key]}")

    if "scene" in doc:
        check("scene", "scenes", doc["scene"])
    for i, scene in enumerate(doc.get("scenes", [])):
        for node in scene.get("nodes", []):
            check(f"scenes[{i}]", "nodes", node)
    for i, node in enumerate(doc.get("nodes", [])):
        for child in node.get("children", []):
            check(f"nodes[{i}]", "nodes", child)
        for key, target in (("mesh", "meshes"), ("skin", "skins"), ("camera", "cameras")):
            if key in node:
                check(f"nodes[{i}]", target, node[key])
    for i, mesh in enumerate(doc.get("meshes", [])):
        for j, primitive in enumerate(mesh.get("primitives", [])):
            where = f"meshes[{i}].primitives[{j}]"
            for accessor in primitive.get("attributes", {}).values():
                check(where, "accessors", accessor)
            if "indices" in primitive:
                check(where, "accessors", primitive["indices"])
            if "material" in primitive:
                check(where, "materials", primitive["material"])
    for i, material in enumerate(doc.get("materials", [])):
        pbr = material.get("pbrMetallicRoughness", {})
        for key in ("baseColorTexture", "metallicRoughnessTexture"):
            if key in pbr:
                check(f"materials[{i}]", "textures", pbr[key].get("index"))
        for key in ("normalTexture", "occlusionTexture", "emissiveTexture"):
            if key in material:
                check(f"materials[{i}]", "textures", material[key].get("index"))
    for i, texture in enumerate(doc.get("textures", [])):
        if "source" in texture:
            check(f"textures[{i}]", "images", texture["source"])
        if "sampler" in texture:
            check(f"textures[{i}]", "samplers", texture["sampler"])
    for i, skin in enumerate(doc.get("skins", [])):
        for joint in skin.get("joints", []):
            check(f"skins[{i}]", "nodes", joint)
        if "inverseBindMatrices" in skin:
            check(f"skins[{i}]", "accessors", skin["inverseBindMatrices"])
    for i, animation in enumerate(doc.get("animations", [])):
        samplers = animation.get("samplers", [])
        for sampler in samplers:
            check(f"animations[{i}]", "accessors", sampler.get("input"))
            check(f"animations[{i}]", "accessors", sampler.get("output"))
        for channel in animation.get("channels", []):
            if not 0 <= channel.get("sampler", -1) < len(samplers):
                faults.append(f"animations[{i}] channel names sampler {channel.get('sampler')} of {len(samplers)}")
            if "node" in channel.get("target", {}):
                check(f"animations[{i}]", "nodes", channel["target"]["node"])
    for i, view in enumerate(doc.get("bufferViews", [])):
        check(f"bufferViews[{i}]", "buffers", view.get("buffer"))
    for i, accessor in enumerate(doc.get("accessors", [])):
        if "bufferView" in accessor:
            check(f"accessors[{i}]", "bufferViews", accessor["bufferView"])
    return faults


def size_faults(doc, folder):
    faults = []
    lengths = []
    for i, buffer in enumerate(doc.get("buffers", [])):
        length = buffer.get("byteLength", 0)
        lengths.append(length)
        uri = buffer.get("uri")
        if uri and not uri.startswith("data:"):
            path = folder / uri
            if not path.is_file() or path.stat().st_size < length:
                faults.append(f"buffers[{i}] {uri} does not hold {length} bytes")
    views = doc.get("bufferViews", [])
    for i, view in enumerate(views):
        buffer = view.get("buffer", 0)
        end = view.get("byteOffset", 0) + view.get("byteLength", 0)
        if buffer < len(lengths) and end > lengths[buffer]:
            faults.append(f"bufferViews[{i}] ends at {end}, beyond its buffer's {lengths[buffer]} bytes")
    for i, accessor in enumerate(doc.get("accessors", [])):
        component = COMPONENT_SIZES.get(accessor.get("componentType"))
        width = TYPE_SIZES.get(accessor.get("type"))
        if component is None or width is None:
            faults.append(f"accessors[{i}] has componentType {accessor.get('componentType')} type {accessor.get('type')}")
            continue
        view_index = accessor.get("bufferView")
        if view_index is None or view_index >= len(views):
            continue
        view = views[view_index]
        element = view.get("byteStride", component * width)
        count = accessor.get("count", 0)
        end = accessor.get("byteOffset", 0) + (element * (count - 1) + component * width if count else 0)
        if end > view.get("byteLength", 0):
            faults.append(f"accessors[{i}] ends at {end}, beyond its view's {view.get('byteLength', 0)} bytes")
    for i, mesh in enumerate(doc.get("meshes", [])):
        for primitive in mesh.get("primitives", []):
            position = primitive.get("attributes", {}).get("POSITION")
            if isinstance(position, int) and position < len(doc.get("accessors", [])):
                accessor = doc["accessors"][position]
                if "min" not in accessor or "max" not in accessor:
                    faults.append(f"meshes[{i}] POSITION accessor {position} has no min and max")
    return faults


def check_file(path):
    try:
        doc = json.loads(path.read_text())
    except (OSError, ValueError) as error:
        return [f"does not read: {error}"]
    faults = []
    if doc.get("asset", {}).get("version") != "2.0":
        faults.append(f"asset.version is {doc.get('asset', {}).get('version')!r}, not '2.0'")
    used = set(doc.get("extensionsUsed", []))
    for name in sorted(extensions_in(doc) - used):
        faults.append(f"uses {name} without listing it in extensionsUsed")
    for name in sorted(set(doc.get("extensionsRequired", [])) - used):
        faults.append(f"requires {name} without listing it in extensionsUsed")
    return faults + index_faults(doc) + size_faults(doc, path.parent)


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    files = sorted(Path(argv[1]).rglob("*.gltf"))
    if not files:
        print(f"no .gltf files under {argv[1]}", file=sys.stderr)
        return 1
    bad = 0
    for path in files:
        for fault in check_file(path):
            print(f"{path}: {fault}")
            bad += 1
    print(f"{len(files)} glTF files, {bad} faults")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
