#!/usr/bin/env python3
"""Checks that every #include keeps to the layers the build declares.

The engine's order and the game's come from the top-level CMakeLists.txt (QUILL_ENGINE_FOLDERS,
QUILL_GAME_FOLDERS): a folder includes and links only folders before it in its list. Each
library's links are the DEPS of its quill_library call. Usage: check_layers.py [REPOSITORY_ROOT].
Exits 1 and prints "file:line: problem" for each include or link that breaks a layer.
"""

import os
import re
import sys
from dataclasses import dataclass

SOURCE_SUFFIXES = (".hpp", ".cpp", ".h", ".inl")
SCANNED_TOPS = ("engine", "src", "halftile", "tests", "bench")
PROGRAM = ("program",)
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
LIBRARY_CALL = re.compile(r"quill_library\(\s*([A-Za-z0-9_]+)([^)]*)\)", re.DOTALL)


def strip_cmake_comments(text):
    # Keeps the line breaks so offsets still give line numbers.
    return re.sub(r"#[^\n]*", "", text)


def folder_list(cmake_text, variable):
    match = re.search(r"set\(\s*%s\s+([^)]*)\)" % variable, strip_cmake_comments(cmake_text))
    return match.group(1).split() if match else []


def read_text(path):
    with open(path, encoding="utf-8", errors="replace") as file:
        return file.read()


@dataclass
class Library:
    unit: tuple  # ("engine", folder) or ("game", folder)
    name: str
    cmake_path: str
    deps: list  # [(library name, line in cmake_path)]


def read_library(root, unit, cmake_rel):
    path = os.path.join(root, cmake_rel)
    if not os.path.exists(path):
        return None
    text = strip_cmake_comments(read_text(path))
    call = LIBRARY_CALL.search(text)
    if not call:
        return None
    deps, in_deps = [], False
    for token in re.finditer(r"\S+", call.group(2)):
        word = token.group(0)
        if word in ("SOURCES", "DEPS"):
            in_deps = word == "DEPS"
        elif in_deps:
            line = text.count("\n", 0, call.start(2) + token.start()) + 1
            deps.append((word, line))
    return Library(unit, call.group(1), cmake_rel, deps)


class Layers:
    def __init__(self, root):
        top = read_text(os.path.join(root, "CMakeLists.txt"))
        self.root = root
        self.engine_order = folder_list(top, "QUILL_ENGINE_FOLDERS")
        self.game_folders = folder_list(top, "QUILL_GAME_FOLDERS")
        self.libraries = {}  # unit -> Library; a declared folder without one links nothing
        for folder in self.engine_order:
            self.add(read_library(root, ("engine", folder), "engine/%s/CMakeLists.txt" % folder))
        for folder in self.game_folders:
            self.add(read_library(root, ("game", folder), "src/%s/CMakeLists.txt" % folder))
        self.unit_of_library = {lib.name: unit for unit, lib in self.libraries.items()}

    def add(self, library):
        if library:
            self.libraries[library.unit] = library

    def order(self, unit):
        """The list that orders a unit's layer: the engine's or the game's folders."""
        return self.engine_order if unit[0] == "engine" else self.game_folders

    def comes_later(self, source, target):
        """Whether target is an engine or game folder after source in their shared order."""
        if source[0] != target[0] or source[0] not in ("engine", "game"):
            return False
        order = self.order(source)
        return order.index(target[1]) > order.index(source[1])

    def declared_deps(self, unit):
        library = self.libraries.get(unit)
        if not library:
            return set()
        return {self.unit_of_library[name] for name, _ in library.deps if name in self.unit_of_library}

    def unit_of_path(self, rel):
        """The layer a repository path belongs to: engine, game or program folder, halftile, or None."""
        parts = rel.split("/")
        if parts[:2] == ["src", "program"] or parts[:3] == ["tests", "src", "program"]:
            return PROGRAM  # the program's assembly, the topmost layer, and its own tests
        if parts[0] == "engine" and len(parts) > 2:
            return ("engine", parts[1])
        if parts[0] == "src" and len(parts) > 2:
            return ("game", parts[1])
        if parts[0] == "halftile":
            return ("halftile",)
        return None

    def resolve(self, including_rel, text, quoted):
        """The repository path an include names, as the compiler finds it; None for outside headers."""
        beside = os.path.normpath(os.path.join(os.path.dirname(including_rel), text))
        if quoted and os.path.exists(os.path.join(self.root, beside)):
            return beside
        first = text.split("/")[0]
        if first in SCANNED_TOPS:
            return text
        if first in self.game_folders or first == PROGRAM[0] or os.path.isdir(os.path.join(self.root, "src", first)):
            return "src/" + text
        return None


def describe(unit):
    if unit == PROGRAM:
        return "the program (src/program)"
    if unit[0] == "engine":
        return "engine/" + unit[1]
    if unit[0] == "game":
        return "src/" + unit[1]
    return unit[0]


def list_name(unit):
    return "QUILL_ENGINE_FOLDERS" if unit[0] == "engine" else "QUILL_GAME_FOLDERS"


def include_problem(layers, source, target):
    """Why an include from one layer into another is not allowed, or None."""
    if target == PROGRAM and source != PROGRAM:
        return "includes the program's own folder, which nothing may include"
    if source in (PROGRAM, None) or target is None or target == source:
        return None
    if source[0] == "halftile":
        return "halftile stands alone but includes %s" % describe(target)
    if source[0] == "engine":
        if target[0] != "engine":
            return "engine code includes the game (%s)" % describe(target)
        if source[1] not in layers.engine_order or target[1] not in layers.engine_order:
            return "an engine folder missing from QUILL_ENGINE_FOLDERS (%s or %s)" % (describe(source), describe(target))
    if source[0] == "game" and source[1] not in layers.game_folders:
        return "%s is not in QUILL_GAME_FOLDERS" % describe(source)
    if target[0] == "game" and target[1] not in layers.game_folders:
        return "%s is not in QUILL_GAME_FOLDERS" % describe(target)
    if layers.comes_later(source, target):
        return "%s includes %s, which comes later in %s" % (describe(source), describe(target), list_name(source))
    if target[0] in ("engine", "game") and target not in layers.declared_deps(source):
        return "%s includes %s without declaring it in DEPS" % (describe(source), describe(target))
    return None


def source_files(root):
    for top in SCANNED_TOPS:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root)


def check_includes(layers):
    problems, included = [], {}  # included: unit -> units its files include
    for rel in source_files(layers.root):
        source = layers.unit_of_path(rel)
        for number, line in enumerate(read_text(os.path.join(layers.root, rel)).splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            bracket, text = match.groups()
            resolved = layers.resolve(rel, text, bracket == '"')
            target = layers.unit_of_path(resolved) if resolved else None
            included.setdefault(source, set()).add(target)
            problem = include_problem(layers, source, target)
            if problem:
                problems.append("%s:%d: %s (%s)" % (rel, number, problem, line.strip()))
    return problems, included


def check_links(layers, included):
    """Every DEPS entry of ours is included somewhere in its library and comes before it in its order."""
    problems = []
    for unit, library in layers.libraries.items():
        for name, line in library.deps:
            target = layers.unit_of_library.get(name)
            if target is None:
                continue  # an outside library
            if target not in included.get(unit, set()):
                problems.append("%s:%d: %s links %s but includes none of its headers"
                                % (library.cmake_path, line, library.name, name))
            elif layers.comes_later(unit, target):
                problems.append("%s:%d: %s links %s, which comes later in %s"
                                % (library.cmake_path, line, library.name, name, list_name(unit)))
    return problems


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    layers = Layers(root)
    problems, included = check_includes(layers)
    problems += check_links(layers, included)
    for problem in problems:
        print(problem)
    if problems:
        print("layer check: %d problem(s); the orders are QUILL_ENGINE_FOLDERS and QUILL_GAME_FOLDERS in "
              "CMakeLists.txt, a library's links are its DEPS" % len(problems))
        return 1
    print("layer check: the %d declared engine folders and %d game modules keep their layers"
          % (len(layers.engine_order), len(layers.game_folders)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
