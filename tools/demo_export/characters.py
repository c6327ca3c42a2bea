"""The skinned characters with their clips."""

import math

from .arena import translation_matrix
from .formats import write_json
from .gltf import FLOAT, Geometry, Gltf, material


# Joint name, parent index, rest translation relative to the parent.
JOINTS = [
    ("Hips", None, (0.0, 0.95, 0.0)),
    ("Spine", 0, (0.0, 0.2, 0.0)),
    ("Head", 1, (0.0, 0.55, 0.0)),
    ("LegL", 0, (0.12, -0.05, 0.0)),
    ("LegR", 0, (-0.12, -0.05, 0.0)),
]


def joint_origin(index, joints=JOINTS):
    x = y = z = 0.0
    while index is not None:
        name, parent, (tx, ty, tz) = joints[index]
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


def quat_multiply(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return [aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz]


def quat_rotate(q, v):
    x, y, z, _ = quat_multiply(quat_multiply(q, [v[0], v[1], v[2], 0.0]), [-q[0], -q[1], -q[2], q[3]])
    return [x, y, z]


# The armory preview puts a weapon into "Weapon_point" with this grip (its own transform there):
# translation, rotation (x, y, z, w) and uniform scale.
GRIP_TRANSLATION = (-0.04, 0.0, -0.52)
GRIP_ROTATION = [0.5, -0.5, -0.5, 0.5]
# Where the held weapon's grip sits in front of the chest, and the turn that lays its barrel (+Z
# in the model) along the character's +X, upright.
HELD_AT = (-0.12, 1.3, 0.3)
HELD_TURN = quat_about((0, 1, 0), 90)


def add_arms_and_hand(gltf, spine):
    """Arms as plain meshes hanging from the spine, and the hand node "Hand_R" with "Weapon_point"
    placed so that the preview's grip puts the weapon at HELD_AT; all children of the spine joint."""
    sleeve = gltf.add("materials", material("Sleeve", [0.3, 0.38, 0.6, 1.0], roughness=0.6))
    shoulder = joint_origin(1)[1] + 0.5
    arms = []
    for name, x in (("Arm_left", 0.3), ("Arm_right", -0.3)):
        box = Geometry().box((x - 0.06, shoulder - 0.62, -0.06), (x + 0.06, shoulder, 0.06))
        arms.append(gltf.node(name, mesh=gltf.mesh(name, [gltf.primitive(box, sleeve)]),
                              translation=[0.0, -joint_origin(1)[1], 0.0]))
    # hand * grip = held: hand rotation = turn * inverse(grip), hand origin = held - hand(grip translation).
    inverse_grip = [-GRIP_ROTATION[0], -GRIP_ROTATION[1], -GRIP_ROTATION[2], GRIP_ROTATION[3]]
    hand_turn = [round(c, 7) + 0.0 for c in quat_multiply(HELD_TURN, inverse_grip)]
    offset = quat_rotate(hand_turn, GRIP_TRANSLATION)
    spine_at = joint_origin(1)
    hand_at = [round(HELD_AT[i] - offset[i] - spine_at[i], 7) + 0.0 for i in range(3)]
    point = gltf.node("Weapon_point")
    hand = gltf.node("Hand_R", translation=hand_at, rotation=hand_turn, children=[point])
    gltf.doc["nodes"][spine].setdefault("children", []).extend(arms + [hand])


def write_character(folder, gltf_name, bin_name, add_clips=add_player_clips, colour=(0.35, 0.45, 0.7, 1.0), arms=False):
    """add_clips(clip) adds the animations: clip(name, duration, channels); with arms, the character
    also gets its arms and the hand that holds the armory preview's weapon."""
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
    if arms:
        add_arms_and_hand(gltf, first_joint + 1)
    body_node = gltf.node("Body", mesh=mesh, skin=skin)
    root = gltf.node("Character", children=[body_node, first_joint])

    def clip(name, duration, channels):
        """channels: (joint index, path, [keyframe values]); the last key equal to the first."""
        gltf.animation(name, duration, [(first_joint + joint, path, keys) for joint, path, keys in channels])

    add_clips(clip)
    gltf.write(folder, gltf_name, "character", [root])


# The player body's bones below its body node, as the Team Fight bots' animation walks them: name,
# parent index, rest translation relative to the parent.
BODY_NODE = "Royale_Player_body"
PLAYER_JOINTS = [
    ("royale_player_root_bone", None, (0.0, 0.0, 0.0)),
    ("rp_pelvis_bone", 0, (0.0, 0.95, 0.0)),
    ("rp_spine_00", 1, (0.0, 0.1, 0.0)),
    ("rp_spine_01", 2, (0.0, 0.12, 0.0)),
    ("rp_spine_02", 3, (0.0, 0.12, 0.0)),
    ("rp_spine_03", 4, (0.0, 0.12, 0.0)),
    ("rp_head_bone", 5, (0.0, 0.25, 0.0)),
    ("rp_L_leg_bone", 1, (0.12, -0.05, 0.0)),
    ("rp_R_leg_bone", 1, (-0.12, -0.05, 0.0)),
]
PELVIS, SPINE_00, SPINE_01, SPINE_02, SPINE_03, HEAD, LEG_L, LEG_R = range(1, 9)


def joint_path(index):
    names = []
    while index is not None:
        names.append(PLAYER_JOINTS[index][0])
        index = PLAYER_JOINTS[index][1]
    return "/".join(reversed(names))


def write_player_body(folder):
    """The Team Fight bots' body: its bones below the body node, its parts as PLAYER_ meshes that
    wear the skins, and its own arms (rp_arms_mesh), which the bots hide for the weapon's."""
    gltf = Gltf("body.bin")
    suit = gltf.add("materials", material("BodySuit", [0.35, 0.45, 0.7, 1.0], roughness=0.6))
    pelvis, spine, head, leg_l, leg_r = (joint_origin(i, PLAYER_JOINTS) for i in (PELVIS, SPINE_01, HEAD, LEG_L, LEG_R))
    legs = Geometry(skinned=True)
    legs.box((leg_l[0] - 0.08, 0.0, -0.08), (leg_l[0] + 0.08, leg_l[1], 0.08), joint=LEG_L)
    legs.box((leg_r[0] - 0.08, 0.0, -0.08), (leg_r[0] + 0.08, leg_r[1], 0.08), joint=LEG_R)
    torso = Geometry(skinned=True)
    torso.box((-0.2, pelvis[1] - 0.1, -0.12), (0.2, spine[1], 0.12), joint=PELVIS)
    torso.box((-0.22, spine[1], -0.13), (0.22, head[1] - 0.05, 0.13), joint=SPINE_03)
    face = Geometry(skinned=True).box((-0.12, head[1], -0.12), (0.12, head[1] + 0.26, 0.12), joint=HEAD)
    arms = Geometry(skinned=True).box((-0.3, head[1] - 0.25, 0.05), (0.3, head[1] - 0.15, 0.45), joint=SPINE_03)

    first_joint = len(gltf.doc["nodes"])
    for i, (name, _, t) in enumerate(PLAYER_JOINTS):
        children = [first_joint + c for c, (_, p, _) in enumerate(PLAYER_JOINTS) if p == i]
        gltf.node(name, translation=list(t), **({"children": children} if children else {}))
    inverse_binds = []
    for i in range(len(PLAYER_JOINTS)):
        x, y, z = joint_origin(i, PLAYER_JOINTS)
        inverse_binds.extend(translation_matrix(-x, -y, -z))
    skin = gltf.add("skins", {"name": "BodySkin", "joints": [first_joint + i for i in range(len(PLAYER_JOINTS))],
                              "skeleton": first_joint, "inverseBindMatrices": gltf.accessor("MAT4", FLOAT, inverse_binds)})
    body_node = gltf.node(BODY_NODE, children=[first_joint])
    parts = [gltf.node(name, mesh=gltf.mesh(name, [gltf.primitive(geometry, suit)]), skin=skin)
             for name, geometry in (("PLAYER_Legs", legs), ("PLAYER_Body", torso), ("PLAYER_Head", face), ("rp_arms_mesh", arms))]
    root = gltf.node("PlayerBody", children=[body_node] + parts)
    gltf.write(folder, "body.gltf", "player body", [root])


def turn(joint, axis, degrees_list):
    return {"path": joint_path(joint), "rotation": [quat_about(axis, d) for d in degrees_list]}


def anim_clip(length, tracks):
    """Keys at 4 a second over the clip (the first equal to the last for loops)."""
    return {"length": length, "fps": 4.0, "tracks": tracks}


def transition(to, conditions=(), exit_time=None, duration=0.15):
    return {"to": to, "duration": duration, "offset": 0.0, "exit_time": exit_time or 0.0, "has_exit_time": exit_time is not None,
            "conditions": [{"param": p, "mode": m, "threshold": t} for p, m, t in conditions]}


def state(name, tree, transitions, loop=True):
    return {"name": name, "speed": 1.0, "loop": loop, "tree": tree, "transitions": transitions}


# The controller: locomotion (idle and run blended on speed), jump and fall on the first layer;
# three hit flinches added on top by the second.
PLAYER_CONTROLLER = {
    "layers": [{"state_machine": 0, "additive": False, "weight": 1.0}, {"state_machine": 1, "additive": True, "weight": 1.0}],
    "state_machines": [
        {"default": "Locomotion", "any_state": [], "states": [
            state("Locomotion", [{"blend": "1d", "x": "MovingSpeed", "children": [1, 2], "thresholds": [0.0, 6.0]},
                                 {"clip": "Idle"}, {"clip": "Run"}],
                  [transition("Jump", [("Jump", "if", 0.0)]), transition("Fall", [("State", "equals", 3.0)])]),
            state("Jump", [{"clip": "Jump"}], [transition("Fall", exit_time=1.0), transition("Locomotion", [("IsGrounded", "greater", 0.5)])],
                  loop=False),
            state("Fall", [{"clip": "Fall"}], [transition("Locomotion", [("IsGrounded", "greater", 0.5)])]),
        ]},
        {"default": "Steady", "any_state": [transition("Hit1", [("TakeDamage", "if", 0.0)], duration=0.05),
                                             transition("Hit2", [("TakeDamage2", "if", 0.0)], duration=0.05),
                                             transition("Hit3", [("TakeDamage3", "if", 0.0)], duration=0.05)],
         "states": [state("Steady", [{}], [])] + [state(name, [{"clip": name}], [transition("Steady", exit_time=1.0)], loop=False)
                                                   for name in ("Hit1", "Hit2", "Hit3")]},
    ],
}


def player_anims():
    x, y = (1, 0, 0), (0, 1, 0)
    z = (0, 0, 1)
    return {
        "_controller": PLAYER_CONTROLLER,
        "Idle": anim_clip(2.0, [turn(SPINE_01, x, [0, 2, 3, 2, 0, -1, -2, -1, 0]), turn(HEAD, y, [0, 4, 6, 4, 0, -4, -6, -4, 0])]),
        "Run": anim_clip(1.0, [turn(LEG_L, x, [35, 0, -35, 0, 35]), turn(LEG_R, x, [-35, 0, 35, 0, -35]),
                               turn(SPINE_00, x, [8, 8, 8, 8, 8]), turn(SPINE_02, y, [-6, 0, 6, 0, -6])]),
        "Jump": anim_clip(0.5, [turn(LEG_L, x, [0, 40, 50]), turn(LEG_R, x, [0, 25, 30])]),
        "Fall": anim_clip(1.0, [turn(LEG_L, x, [20, 30, 20, 10, 20]), turn(LEG_R, x, [-10, -20, -10, 0, -10]),
                                turn(SPINE_01, x, [-5, -8, -5, -2, -5])]),
        "Hit1": anim_clip(0.5, [turn(SPINE_02, x, [0, -14, 0])]),
        "Hit2": anim_clip(0.5, [turn(SPINE_02, z, [0, 12, 0])]),
        "Hit3": anim_clip(0.5, [turn(SPINE_02, z, [0, -12, 0]), turn(HEAD, x, [0, -10, 0])]),
    }


def arms_node(gltf):
    """The first-person arms in a weapon model: Arms_Mesh, skinned to a rig whose first joint is
    mirrored (scale -1 on x), so the one arm modelled on the left shows on the right; the fix of
    mirrored skins turns its triangles the right way."""
    skin_tone = gltf.add("materials", material("ArmsSkin", [0.85, 0.62, 0.5, 1.0], roughness=0.7))
    sleeve = gltf.add("materials", material("ArmsSleeve", [0.25, 0.3, 0.45, 1.0], roughness=0.7))
    upper = Geometry(skinned=True).box((-0.16, -0.16, -0.1), (-0.1, -0.1, 0.1), joint=0)
    hand = Geometry(skinned=True).box((-0.15, -0.15, 0.1), (-0.11, -0.11, 0.16), joint=1)
    rig = len(gltf.doc["nodes"])
    gltf.node("rp_arms_root_bone", scale=[-1.0, 1.0, 1.0], children=[rig + 1])
    gltf.node("FPS_PLAYER_Arm_R", translation=[0.0, 0.0, 0.0])
    binds = list(translation_matrix(0.0, 0.0, 0.0)) * 2
    skin = gltf.add("skins", {"name": "ArmsSkin", "joints": [rig, rig + 1], "skeleton": rig,
                              "inverseBindMatrices": gltf.accessor("MAT4", FLOAT, binds)})
    mesh = gltf.mesh("Arms_Mesh", [gltf.primitive(upper, sleeve), gltf.primitive(hand, skin_tone)])
    arms_mesh = gltf.node("Arms_Mesh", mesh=mesh, skin=skin)
    return gltf.node("Arms", children=[rig, arms_mesh])


def write_characters(root):
    write_player_body(root / "characters" / "player_body")
    write_json(root / "characters" / "player_body" / "anims.json", player_anims())
    write_character(root / "characters" / "default", "character.gltf", "character.bin", arms=True)
