#!/usr/bin/env python3
"""Writes the demo export tree: a small original arena, a lobby, a skinned character, sounds,
layout screens, the weapons, the beams' rays and the shared map tables, in the formats the game reads
from a real export.

Usage: make_demo_export.py OUT_DIR

Python 3 standard library only. The output is byte-for-byte the same on every run. The tree is
written beside OUT_DIR first and then swapped in, so a failed run leaves the old tree whole.
Each export area has its own module in demo_export/ with a write_* function; a feature that reads
more files extends its area's module or adds one to WRITERS.
"""

import os
import shutil
import sys
from pathlib import Path

from demo_export.arena import write_arena
from demo_export.bots import write_bots
from demo_export.characters import write_characters
from demo_export.effects import write_effects
from demo_export.gallery import write_gallery
from demo_export.lobby import write_lobby
from demo_export.map_tables import write_map_tables
from demo_export.modes import write_modes
from demo_export.pickups import write_pickups
from demo_export.postprocess import write_postprocess
from demo_export.rays import write_rays
from demo_export.shop import write_shop
from demo_export.sounds import write_sounds
from demo_export.team import write_team
from demo_export.ui_armory import write_ui_armory
from demo_export.ui_crosshairs import write_crosshairs
from demo_export.ui import write_ui
from demo_export.ui_hitmarker import write_ui_hitmarker
from demo_export.ui_lobby import write_ui_lobby
from demo_export.ui_match import write_ui_match
from demo_export.ui_modes import write_ui_modes
from demo_export.ui_respawn import write_ui_respawn
from demo_export.ui_settings import write_ui_settings
from demo_export.ui_team import write_team_ui
from demo_export.weapons import write_weapons

WRITERS = [write_arena, write_lobby, write_map_tables, write_characters, write_sounds, write_ui, write_weapons,
           write_rays, write_ui_settings, write_bots, write_team_ui, write_team, write_postprocess, write_gallery,
           write_pickups, write_crosshairs, write_ui_hitmarker, write_effects, write_modes, write_ui_lobby,
           write_ui_modes, write_ui_match, write_ui_respawn, write_shop, write_ui_armory]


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
