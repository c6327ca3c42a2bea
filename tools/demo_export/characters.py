"""The skinned characters with their clips."""

import math

from .arena import translation_matrix
from .gltf import FLOAT, Geometry, Gltf, material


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


def add_player_clips(clip):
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


def write_character(folder, gltf_name, bin_name, add_clips=add_player_clips, colour=(0.35, 0.45, 0.7, 1.0)):
    """add_clips(clip) adds the animations: clip(name, duration, channels)."""
    gltf = Gltf(bin_name)
    skin_mat = gltf.add("materials", material("BodySuit", list(colour), roughness=0.6))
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
        """channels: (joint index, path, [keyframe values]); the last key equal to the first."""
        gltf.animation(name, duration, [(first_joint + joint, path, keys) for joint, path, keys in channels])

    add_clips(clip)
    gltf.write(folder, gltf_name, "character", [root])


def write_characters(root):
    write_character(root / "characters" / "player_body", "body.gltf", "body.bin")
    write_character(root / "characters" / "default", "character.gltf", "character.bin")
