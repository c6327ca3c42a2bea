#!/usr/bin/env python3
"""Runs every benchmark program of the build and prints its figures.

Each program under BUILD/bench/ named bench_* is run in turn; Google Benchmark
programs print their own table, with each goal's reference measured in the same run.
"""
import pathlib
import subprocess
import sys


def main() -> int:
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build")
    programs = sorted(p for p in (build / "bench").rglob("bench_*") if p.is_file() and p.stat().st_mode & 0o111)
    if not programs:
        print("no benchmark programs built yet")
        return 0
    failed = 0
    for program in programs:
        print(f"== {program.name}", flush=True)
        failed |= subprocess.call([str(program)]) != 0
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
