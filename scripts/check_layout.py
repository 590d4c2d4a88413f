#!/usr/bin/env python3
"""Checks the engine's folder order from its includes.

A folder of engine/ may include only itself, the folders before it in the
order below, and the built-in tables of engine/data/; the engine never
includes the Python layer. Prints each include that breaks the rule and
exits with 1 if there is any.
"""
import pathlib
import re
import sys

ORDER = ["base", "astronomy", "chinese", "chart", "horary", "electional"]
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]', re.MULTILINE)


def main() -> int:
    root = pathlib.Path(__file__).resolve().parent.parent
    engine = root / "engine"
    faults = []
    for path in sorted(engine.rglob("*")):
        if path.suffix not in (".cpp", ".hpp", ".inc") or path.parent.name == "data":
            continue
        folder = path.relative_to(engine).parts[0]
        if folder not in ORDER:
            faults.append(f"{path.relative_to(root)}: folder '{folder}' is not in the order")
            continue
        allowed = ORDER[: ORDER.index(folder) + 1]
        for name in INCLUDE.findall(path.read_text()):
            parts = name.split("/")
            if parts[0] == "python" or name.startswith("Python"):
                faults.append(f"{path.relative_to(root)}: includes the Python layer ({name})")
            elif parts[0] != "engine":
                continue  # standard or system header
            elif len(parts) < 3 or parts[1] not in ORDER + ["data"]:
                faults.append(f"{path.relative_to(root)}: include '{name}' names no engine folder")
            elif parts[1] != "data" and parts[1] not in allowed:
                faults.append(f"{path.relative_to(root)}: {folder} includes {name}, "
                              f"a folder after it")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
