#!/usr/bin/env python3
"""Checks the module's link: its version script is found, and it is obeyed.

The link line names the version script by a name relative to the folder
where the link runs (no path may appear there), and that folder differs
between generators, and between a top-level build and one where the project
is another's subdirectory. For each generator, both ways, this configures a
build (without building it), reads the module's link line and checks that
the script it names exists from that folder. With a wheel as well, it checks
that the module in it exports its init function alone.

Usage: check_link.py CMAKE PYTHON SOURCE WORK [WHEEL]
Prints each fault and exits with 1 if there is any.
"""
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

GENERATORS = ["Ninja", "Ninja Multi-Config", "Unix Makefiles"]
SCRIPT = re.compile(r"--version-script=(\S+)")
EXPORTS = {"PyInit_pellinorvane_engine"}


def outer_project(source: pathlib.Path, folder: pathlib.Path) -> pathlib.Path:
    """A project that takes the source in as a subdirectory, as superbuilds do."""
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "CMakeLists.txt").write_text(
        "cmake_minimum_required(VERSION 3.25)\n"
        "project(outer CXX)\n"
        f"add_subdirectory([==[{source}]==] pellinorvane)\n")
    return folder


def link_lines(build: pathlib.Path, generator: str):
    """(folder where the link runs, link command text) of the module."""
    if generator.startswith("Ninja"):
        # Ninja runs every command in the top build folder, whichever of its
        # files (CMakeFiles/impl-<config>.ninja for Multi-Config) holds it.
        for ninja_file in sorted(build.rglob("*.ninja")):
            text = ninja_file.read_text()
            if "--version-script=" in text:
                yield build, text
        return
    # Make runs each target's link in that target's own build folder.
    for link in build.rglob("CMakeFiles/pellinorvane_engine.dir/link.txt"):
        yield link.parent.parent.parent, link.read_text()


def check_generator(cmake, python, project, build, generator):
    shutil.rmtree(build, ignore_errors=True)
    configure = subprocess.run(
        [cmake, "-S", str(project), "-B", str(build), "-G", generator,
         f"-DPython3_EXECUTABLE={python}"],
        capture_output=True, text=True)
    if configure.returncode != 0:
        return [f"{generator}: configure failed:\n{configure.stdout}{configure.stderr}"]
    faults, named = [], 0
    for folder, text in link_lines(build, generator):
        for name in SCRIPT.findall(text):
            named += 1
            if not (folder / name).is_file():
                faults.append(f"{generator}: {name} does not exist in {folder}")
    if named == 0:
        faults.append(f"{generator}: no link line names a version script")
    return faults


def check_exports(wheel: pathlib.Path):
    with tempfile.TemporaryDirectory() as folder:
        with zipfile.ZipFile(wheel) as archive:
            names = [n for n in archive.namelist() if n.endswith(".so")]
            archive.extractall(folder, names)
        if not names:
            return [f"{wheel} holds no module"]
        faults = []
        for name in names:
            nm = subprocess.run(["nm", "-D", "--defined-only", str(pathlib.Path(folder, name))],
                                capture_output=True, text=True, check=True)
            symbols = {line.split()[-1] for line in nm.stdout.splitlines() if line.strip()}
            if symbols != EXPORTS:
                faults.append(f"{name} exports {sorted(symbols)}, not {sorted(EXPORTS)}")
        return faults


def main() -> int:
    cmake, python, source, work = sys.argv[1], sys.argv[2], *map(pathlib.Path, sys.argv[3:5])
    outer = outer_project(source, work / "outer")
    faults = []
    for i, generator in enumerate(GENERATORS):
        for kind, project in (("top-level", source), ("subproject", outer)):
            found = check_generator(cmake, python, project, work / f"{kind}-{i}", generator)
            faults += [f"{kind}, {fault}" for fault in found]
    if len(sys.argv) > 5:
        faults += check_exports(pathlib.Path(sys.argv[5]))
    for fault in dict.fromkeys(faults):  # a multi-config build repeats its faults
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
