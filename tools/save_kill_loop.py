#!/usr/bin/env python3
"""Kills a program that saves settings.json in a loop at random moments and checks what is left.

usage: save_kill_loop.py PROGRAM [--iterations N] [--seed S]

PROGRAM is settings_save_loop (tests/src/shell/kill_loop): "PROGRAM save" saves until killed and
prints "first save done" after its first save; "PROGRAM check" does what a start-up does with
the per-user folder and exits 0 when settings.json reads as a valid file. After every SIGKILL the
file must hold one whole save, and after the next start no temporary file may be left.
"""
import argparse
import json
import os
import pathlib
import random
import signal
import subprocess
import sys
import tempfile

SETTINGS_KEYS = ["music", "sfx", "sensitivity", "fov", "invert_y", "music_on", "sfx_on", "bloom", "motion_blur",
                 "chromatic_aberration", "ambient_occlusion", "anti_aliasing", "vsync", "fps_limit"]


def temporaries(folder: pathlib.Path) -> list:
    return sorted(p.name for p in folder.iterdir() if ".tmp-" in p.name)


def kill_during_saves(program: str, env: dict, delay: float) -> None:
    saver = subprocess.Popen([program, "save"], env=env, stdout=subprocess.PIPE, text=True)
    try:
        line = saver.stdout.readline()
        if line.strip() != "first save done":
            raise RuntimeError(f"the saver said {line!r} instead of starting its loop")
        saver.stdout.close()  # its later output would only fill the pipe
        try:
            saver.wait(timeout=delay)
            raise RuntimeError(f"the saver ended by itself with status {saver.returncode}")
        except subprocess.TimeoutExpired:
            pass  # still saving: the kill lands somewhere inside a save
    finally:
        saver.send_signal(signal.SIGKILL)
        saver.wait()


def check_saved_file(path: pathlib.Path) -> str:
    """A problem with the saved file, or the empty text."""
    try:
        record = json.loads(path.read_text(encoding="utf-8"))
    except (OSError, ValueError) as error:
        return f"{path} is not a whole save: {error}"
    if list(record) != SETTINGS_KEYS:
        return f"{path} holds the keys {list(record)}"
    return ""


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--iterations", type=int, default=30)
    parser.add_argument("--seed", type=int, default=None)
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else random.randrange(1 << 32)
    chooser = random.Random(seed)

    with tempfile.TemporaryDirectory(prefix="quill-kill-loop-") as root:
        env = {k: v for k, v in os.environ.items() if not k.startswith("TRWK_")}
        env["XDG_CONFIG_HOME"] = root
        folder = pathlib.Path(root) / "tarnwick-quill"
        left_behind = 0
        for iteration in range(args.iterations):
            kill_during_saves(args.program, env, chooser.uniform(0.0, 0.02))
            problem = check_saved_file(folder / "settings.json")
            if problem:
                print(f"iteration {iteration} (seed {seed}): {problem}")
                return 1
            left_behind += bool(temporaries(folder))
            check = subprocess.run([args.program, "check"], env=env, stdout=subprocess.PIPE, text=True)
            if check.returncode != 0:
                print(f"iteration {iteration} (seed {seed}): the next start could not load it: {check.stdout.strip()}")
                return 1
            remaining = temporaries(folder)
            if remaining:
                print(f"iteration {iteration} (seed {seed}): temporary files after the next start: {remaining}")
                return 1
        print(f"{args.iterations} kills (seed {seed}): settings.json always loaded; "
              f"{left_behind} kills left a temporary file, each removed by the next start")
    return 0


if __name__ == "__main__":
    sys.exit(main())
