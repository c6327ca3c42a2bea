#!/usr/bin/env python3
"""Runs every benchmark program of the build and prints its figures.

Each program under BUILD/bench/ named bench_* is run in turn. Each prints, beside its own
table, one "goal ..." line per goal (a drawing bench also the rasteriser threads it pinned): our figure, the one floor measured against it in the same
run, the ratio and the goal. A program fails (non-zero exit) when the two sides of a goal did
not do the same work; the summary at the end repeats every goal line and names each failure.
"""
import pathlib
import subprocess
import sys


def run(program: pathlib.Path) -> tuple[int, list[str]]:
    """Runs one program, echoing its output, and returns its exit code and goal lines."""
    kept = []
    with subprocess.Popen([str(program)], stdout=subprocess.PIPE, text=True, errors="replace") as process:
        for line in process.stdout:
            print(line, end="", flush=True)
            if line.startswith(("goal ", "LP_NUM_THREADS")) or "FAILED" in line:
                kept.append(line.rstrip("\n"))
    return process.returncode, kept


def main() -> int:
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build")
    programs = sorted(p for p in (build / "bench").rglob("bench_*") if p.is_file() and p.stat().st_mode & 0o111)
    if not programs:
        print("no benchmark programs built yet")
        return 0
    summary = []
    failed = []
    for program in programs:
        print(f"== {program.name}", flush=True)
        code, kept = run(program)
        summary += [f"{program.name}: {line}" for line in kept]
        if code != 0:
            failed.append(f"{program.name} FAILED with exit code {code}")
    print("== summary")
    for line in summary + failed:
        print(line)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
