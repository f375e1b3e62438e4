#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks, or adds, the licence line at the top of every tracked source,
header, CMake file and script.

    python3 tools/spdx.py check    # lists the files without it; exit 1 if any
    python3 tools/spdx.py add      # adds it where it is missing

The line must stand in one of the first five lines of the file. It is added
as the first line, or the second after a "#!" line, in the file's own
comment syntax."""

import subprocess
import sys
from pathlib import Path

LINE = "SPDX-License-Identifier: MIT"
NEAR_TOP = 5

# Comment syntax by how a file name ends; the first match wins.
BY_SUFFIX = [
    (".c", "/* {} */"),
    (".h", "/* {} */"),
    (".h.in", "/* {} */"),
    (".cpp", "// {}"),
    (".cc", "// {}"),
    (".hpp", "// {}"),
    (".js", "// {}"),
    (".mjs", "// {}"),
    (".cjs", "// {}"),
    (".ts", "// {}"),
    (".cmake", "# {}"),
    (".cmake.in", "# {}"),
    (".pc.in", "# {}"),
    (".sh", "# {}"),
    (".py", "# {}"),
]
# Whole names, wherever they are, and whole paths.
BY_NAME = {"CMakeLists.txt": "# {}", "Doxyfile.in": "# {}"}
BY_PATH = {"debian/rules": "# {}"}
# Files that carry their licence some other way, or cannot carry a comment.
EXEMPT_DIRS = ("fuzz/corpus/", "bench/results/")


def comment_for(path):
    """The comment template for path, or None when the file is not checked."""
    if path.startswith(EXEMPT_DIRS):
        return None
    name = Path(path).name
    if path in BY_PATH:
        return BY_PATH[path]
    if name in BY_NAME:
        return BY_NAME[name]
    for suffix, template in BY_SUFFIX:
        if name.endswith(suffix):
            return template
    return None


def tracked_files(root):
    out = subprocess.run(["git", "ls-files", "-z"], cwd=root, check=True,
                         capture_output=True).stdout
    return [name for name in out.decode().split("\0") if name]


def starts_with_shebang(path):
    try:
        with open(path, "rb") as stream:
            return stream.read(2) == b"#!"
    except OSError:
        return False


def checked(root):
    """(path, comment template) for every tracked file the rule covers."""
    for name in tracked_files(root):
        template = comment_for(name)
        if template is None and starts_with_shebang(root / name):
            template = "# {}"  # a script without a known suffix (.ci/run)
        if template is not None and (root / name).is_file():
            yield name, template


def has_line(text):
    return any(LINE in line for line in text.splitlines()[:NEAR_TOP])


def add_line(text, template):
    lines = text.splitlines(keepends=True)
    at = 1 if lines and lines[0].startswith("#!") else 0
    lines.insert(at, template.format(LINE) + "\n")
    return "".join(lines)


def main(argv):
    if len(argv) != 2 or argv[1] not in ("check", "add"):
        print(__doc__, file=sys.stderr)
        return 2
    root = Path(subprocess.run(["git", "rev-parse", "--show-toplevel"], check=True,
                               capture_output=True, text=True).stdout.strip())
    missing = []
    for name, template in checked(root):
        path = root / name
        text = path.read_text(encoding="utf-8")
        if has_line(text):
            continue
        if argv[1] == "add":
            path.write_text(add_line(text, template), encoding="utf-8")
            print(f"added: {name}")
        else:
            missing.append(name)
    if missing:
        print(f"{len(missing)} files without '{LINE}' in their first {NEAR_TOP} lines:",
              file=sys.stderr)
        for name in missing:
            print(f"  {name}", file=sys.stderr)
        print("run: python3 tools/spdx.py add", file=sys.stderr)
        return 1
    if argv[1] == "check":
        print(f"every checked file carries '{LINE}'")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
