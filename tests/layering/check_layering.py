#!/usr/bin/env python3
"""Checks the include directions of the tree.

- The engine never includes the user interface, the host or Qt.
- The host includes of the user interface only its entry contract.
- In the user interface, a file includes files of its own floor and of the
  floors below it, never of a floor above, so the folders import each other
  in one direction; the floors below the views never include QtWidgets.
- A feature part of the root page (`*_part.h`, `*_part.cpp`, the port
  bindings) never includes the home controller: the controller owns the
  parts, and a part that reached back into it would again rebuild with, and
  write to, everything the controller holds.
- Of the views, only the root page (`home_page*` and `root_page*` files of
  the home page's view folder) includes the home controller: it builds the
  other views from the parts each one shows.
- The state that several views share and one owner changes (the root page's
  chrome, the account dialogs' marks, and every feature part of the root page
  with the port bindings) is declared private: a public property or
  observable list of it would let any holder write it.

The floors of the user interface are lists of folders, given lowest first by
the build (ui/CMakeLists.txt). Prints one line per offending include; exits 1
on any.
"""
import argparse
import glob
import os
import re
import sys

from public_state import public_state

PART = re.compile(r"_part\.(h|cpp)$")
ROOT_PAGE = re.compile(r"^pages/home/view/(home_page|root_page)[^/]*\.(h|cpp)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
# Classes whose state is read through const accessors and changed through
# their operations only: their header under ui/ and their name.
SEALED = [
    ("pages/home/viewmodel/root_page_chrome.h", "RootPageChrome"),
    ("pages/home/viewmodel/account_dialog_state.h", "AccountDialogState"),
]
# And every part of the root page, each named after its header.
SEALED_PARTS = ("pages/home/controller/*_part.h", "pages/home/controller/port_bindings.h")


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


def sealed(ui_root):
    """The header (under ui/) and name of each sealed class."""
    yield from SEALED
    for pattern in SEALED_PARTS:
        for path in sorted(glob.glob(os.path.join(ui_root, pattern))):
            stem = os.path.basename(path)[:-len(".h")]
            yield os.path.relpath(path, ui_root), "".join(w.capitalize() for w in stem.split("_"))


def floor_of(include, folder_floor, ui_root):
    """The floor of the ui file an include names, or None."""
    if not os.path.isfile(os.path.join(ui_root, include)):
        return None
    return folder_floor.get(os.path.dirname(include) or ".")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--floor", nargs=2, action="append", required=True,
                        metavar=("NAME", "FOLDERS"),
                        help="a floor and its folders (separated by ','), lowest first")
    parser.add_argument("--first-widgets-floor", required=True,
                        help="the lowest floor that may include QtWidgets")
    parser.add_argument("--widgets-headers", required=True,
                        help="the folder of the QtWidgets headers")
    args = parser.parse_args()

    ui_root = os.path.join(args.root, "ui")
    floors = [name for name, _ in args.floor]
    folder_floor = {folder: level for level, (_, folders) in enumerate(args.floor)
                    for folder in folders.split(",")}
    widgets_from = floors.index(args.first_widgets_floor)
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

    for folder, level in sorted(folder_floor.items()):
        floor = floors[level]
        for path in sources(os.path.join(ui_root, folder), recursive=False):
            for kind, include in includes(path):
                if kind == "<":
                    header = include.split("/")[-1]
                    if level < widgets_from and (header in widget_headers or
                                                 include.startswith("QtWidgets/")):
                        report(path, include, f"the {floor} floor builds without widgets")
                    continue
                target = floor_of(include, folder_floor, ui_root)
                if target is not None and target > level:
                    report(path, include,
                           f"the {floor} floor may not include the {floors[target]} floor above it")

    controller = "pages/home/controller/home_page_controller.h"
    for path in sources(os.path.join(ui_root, "pages/home/controller"), recursive=False):
        name = os.path.basename(path)
        if not (PART.search(name) or name.startswith("port_bindings.")):
            continue
        for _, include in includes(path):
            if include == controller:
                report(path, include, "a part is owned by the controller, never the other way")

    controllers_floor = floors.index("controllers")
    for folder, level in sorted(folder_floor.items()):
        if level <= controllers_floor or floors[level] == "app":
            continue
        for path in sources(os.path.join(ui_root, folder), recursive=False):
            if ROOT_PAGE.match(os.path.relpath(path, ui_root)):
                continue
            for _, include in includes(path):
                if include == controller:
                    report(path, include, "a view takes the parts it shows; only the root page "
                           "takes the controller")

    for header, name in sealed(ui_root):
        members = public_state(os.path.join(ui_root, header), name)
        if members is None:
            problems.append(f"ui/{header}: defines no class {name}")
        for member in members or []:
            problems.append(f"ui/{header}: {name} declares public state {member}: read it through "
                            "a const accessor, change it through an operation")

    for line in problems:
        print(line)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
