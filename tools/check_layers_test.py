#!/usr/bin/env python3
"""Runs check_layers.py on tiny repositories in a temporary folder: a clean one passes, and each
kind of bad include or link fails and names its file, line and include."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers.py")

CLEAN_TREE = {
    "CMakeLists.txt": "set(QUILL_ENGINE_FOLDERS core app)\nset(QUILL_GAME_FOLDERS shell world)\n",
    "engine/core/CMakeLists.txt": "quill_library(quill_core SOURCES core.cpp DEPS fmt::fmt)\n",
    "engine/core/core.hpp": "#pragma once\n#include <fmt/format.h>\n",
    "engine/app/CMakeLists.txt": "quill_library(quill_app SOURCES app.cpp\n  DEPS quill_core)\n",
    "engine/app/app.hpp": '#pragma once\n#include "engine/core/core.hpp"\n',
    "src/shell/CMakeLists.txt": "# the shell\nquill_library(tq_shell SOURCES shell.cpp DEPS quill_app)\n",
    "src/shell/shell.hpp": '#pragma once\n#include "engine/app/app.hpp"\n',
    "src/world/CMakeLists.txt": "quill_library(tq_world SOURCES world.cpp DEPS tq_shell quill_core)\n",
    "src/world/world.hpp": '#pragma once\n#include "shell/shell.hpp"\n#include "engine/core/core.hpp"\n',
    "src/program/assembly.hpp": '#pragma once\n#include "world/world.hpp"\n',
    "src/program/main.cpp": '#include "program/assembly.hpp"\n#include "engine/core/core.hpp"\n',
    "halftile/bc6h.hpp": "#pragma once\n",
    "halftile/main.cpp": '#include "halftile/bc6h.hpp"\n',
    "tests/world_test.cpp": '#include "world/world.hpp"\n#include "support/temp_folder.hpp"\n',
    "tests/src/program/assembly_test.cpp": '#include "program/assembly.hpp"\n',
}

# (case, files added to or replaced in the clean tree, text the report must contain)
BROKEN_TREES = [
    ("engine includes src/", {"engine/core/bad.cpp": '// x\n#include "src/world/world.hpp"\n'},
     'engine/core/bad.cpp:2: engine code includes the game (src/world) (#include "src/world/world.hpp")'),
    ("engine includes a game header", {"engine/app/bad.cpp": '// x\n#include "shell/shell.hpp"\n'},
     'engine/app/bad.cpp:2: engine code includes the game (src/shell) (#include "shell/shell.hpp")'),
    ("engine includes a later folder", {"engine/core/bad.cpp": '// x\n#include "engine/app/app.hpp"\n'},
     "engine/core/bad.cpp:2: engine/core includes engine/app, which comes later in QUILL_ENGINE_FOLDERS"),
    ("engine links a later folder", {"engine/core/CMakeLists.txt": "quill_library(quill_core DEPS quill_app)\n",
                                     "engine/core/bad.cpp": '#include "engine/app/app.hpp"\n'},
     "engine/core/CMakeLists.txt:1: quill_core links quill_app, which comes later"),
    ("engine folder outside the order", {"engine/extra/bad.cpp": '#include "engine/core/core.hpp"\n'},
     "engine/extra/bad.cpp:1: an engine folder missing from QUILL_ENGINE_FOLDERS"),
    ("game module includes an undeclared module",
     {"src/world/CMakeLists.txt": "quill_library(tq_world SOURCES world.cpp DEPS quill_core)\n",
      "src/world/bad.cpp": '// x\n#include "shell/shell.hpp"\n'},
     'src/world/bad.cpp:2: src/world includes src/shell without declaring it in DEPS (#include "shell/shell.hpp")'),
    ("game module includes a later module", {"src/shell/bad.cpp": '// x\n#include "world/world.hpp"\n'},
     'src/shell/bad.cpp:2: src/shell includes src/world, which comes later in QUILL_GAME_FOLDERS (#include "world/world.hpp")'),
    ("game module includes a folder outside the list", {"src/extra/extra.hpp": "#pragma once\n",
                                                         "src/world/bad.cpp": '#include "extra/extra.hpp"\n'},
     "src/world/bad.cpp:1: src/extra is not in QUILL_GAME_FOLDERS"),
    ("game module includes an undeclared engine folder", {"src/world/bad.cpp": '#include "engine/app/app.hpp"\n'},
     "src/world/bad.cpp:1: src/world includes engine/app without declaring it in DEPS"),
    ("relative include into an undeclared module",
     {"src/world/CMakeLists.txt": "quill_library(tq_world SOURCES world.cpp DEPS quill_core)\n",
      "src/world/bad.cpp": '#include "../shell/shell.hpp"\n'},
     "src/world/bad.cpp:1: src/world includes src/shell without declaring it in DEPS"),
    ("relative include into a later module", {"src/shell/bad.cpp": '#include "../world/world.hpp"\n'},
     "src/shell/bad.cpp:1: src/shell includes src/world, which comes later in QUILL_GAME_FOLDERS"),
    ("game module outside the folder list", {"src/extra/bad.cpp": '#include "shell/shell.hpp"\n'},
     "src/extra/bad.cpp:1: src/extra is not in QUILL_GAME_FOLDERS"),
    ("link without an include", {"src/world/CMakeLists.txt": "quill_library(tq_world DEPS tq_shell quill_core quill_app)\n"},
     "src/world/CMakeLists.txt:1: tq_world links quill_app but includes none of its headers"),
    ("game modules in a cycle", {"src/shell/CMakeLists.txt": "quill_library(tq_shell DEPS quill_app tq_world)\n",
                                 "src/shell/bad.cpp": '#include "world/world.hpp"\n'},
     "src/shell/CMakeLists.txt:1: tq_shell links tq_world, which comes later in QUILL_GAME_FOLDERS"),
    ("halftile includes the engine", {"halftile/bad.cpp": '// x\n#include "engine/core/core.hpp"\n'},
     'halftile/bad.cpp:2: halftile stands alone but includes engine/core (#include "engine/core/core.hpp")'),
    ("halftile includes the game", {"halftile/bad.cpp": '#include "world/world.hpp"\n'},
     "halftile/bad.cpp:1: halftile stands alone but includes src/world"),
    ("an include in angle brackets", {"halftile/bad.cpp": "#include <engine/core/core.hpp>\n"},
     "halftile/bad.cpp:1: halftile stands alone but includes engine/core (#include <engine/core/core.hpp>)"),
    ("a test includes the program", {"tests/bad_test.cpp": '// x\n#include "program/assembly.hpp"\n'},
     'tests/bad_test.cpp:2: includes the program\'s own folder, which nothing may include (#include "program/assembly.hpp")'),
    ("a module includes the program", {"src/world/bad.cpp": '#include "program/assembly.hpp"\n'},
     "src/world/bad.cpp:1: includes the program's own folder"),
]


def run_check(files):
    with tempfile.TemporaryDirectory() as root:
        for rel, text in files.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as file:
                file.write(text)
        done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return done.returncode, done.stdout


class LayerCheck(unittest.TestCase):
    def test_clean_tree_passes(self):
        code, output = run_check(CLEAN_TREE)
        self.assertEqual(code, 0, output)

    def test_each_broken_tree_fails_and_names_the_place(self):
        for case, changes, expected in BROKEN_TREES:
            with self.subTest(case):
                code, output = run_check({**CLEAN_TREE, **changes})
                self.assertEqual(code, 1, output)
                self.assertIn(expected, output)


if __name__ == "__main__":
    unittest.main()
