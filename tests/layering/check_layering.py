#!/usr/bin/env python3
"""Checks the include directions of the tree.

- The engine never includes the user interface, the host or Qt.
- The host includes of the user interface only its entry contract.
- In the user interface, the ground never includes controllers or views,
  controllers never include views, and neither includes QtWidgets.

The floors of the user interface are lists of folders, given by the build
(ui/CMakeLists.txt). Prints one line per offending include; exits 1 on any.
"""
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def sources(folder, recursive=True):
    for dirpath, _, files in os.walk(folder):
        for name in sorted(files):
            if name.endswith((".cpp", ".h")):
                yield os.path.join(dirpath, name)
        if not recursive:
            break


def includes(path):
    with open(path, encoding="utf-8", errors="replace") as handle:
        for match in INCLUDE.finditer(handle.read()):
            yield match.group(1), match.group(2)


def floor_of(include, floors, ui_root):
    """The floor of the ui file an include names, or None."""
    target = os.path.join(ui_root, include)
    if not os.path.isfile(target):
        return None
    folder = os.path.dirname(include) or "."
    for name, dirs in floors.items():
        if folder in dirs:
            return name
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--ground", required=True)
    parser.add_argument("--controllers", required=True)
    parser.add_argument("--views", required=True)
    parser.add_argument("--widgets-headers", required=True,
                        help="the folder of the QtWidgets headers")
    args = parser.parse_args()

    ui_root = os.path.join(args.root, "ui")
    floors = {name: set(value.split(";")) for name, value in
              (("ground", args.ground), ("controllers", args.controllers), ("views", args.views))}
    widget_headers = set(os.listdir(args.widgets_headers))
    problems = []

    def report(path, include, why):
        problems.append(f"{os.path.relpath(path, args.root)}: includes {include}: {why}")

    for path in sources(os.path.join(args.root, "engine")):
        for kind, include in includes(path):
            if include.startswith(("ui/", "host/")) or (kind == "<" and include.startswith("Q")):
                report(path, include, "the engine stands on its own")

    for path in sources(os.path.join(args.root, "host")):
        for _, include in includes(path):
            if include.startswith("ui/") and include != "ui/app_entry.h":
                report(path, include, "the host knows the interface only by its entry")

    allowed = {"ground": {"ground"}, "controllers": {"ground", "controllers"}}
    for floor, may_include in allowed.items():
        for folder in sorted(floors[floor]):
            for path in sources(os.path.join(ui_root, folder), recursive=False):
                for kind, include in includes(path):
                    if kind == "<":
                        header = include.split("/")[-1]
                        if header in widget_headers or include.startswith("QtWidgets/"):
                            report(path, include, f"the {floor} floor builds without widgets")
                        continue
                    target = floor_of(include, floors, ui_root)
                    if target is not None and target not in may_include:
                        report(path, include, f"the {floor} floor may not include the {target}")

    for line in problems:
        print(line)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
