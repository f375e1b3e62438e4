#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Doxygen input filter for the public headers: makes their plain comments
the documentation, so that the headers keep one comment style.

    python3 docs/doxygen_filter.py HEADER    # writes the filtered text

- The header's first comment (after the licence line) describes the file.
- A comment that ends a line of code documents that code (an enum value).
- Every other comment documents the declaration that follows it.
- In comment text, the characters Doxygen would take as commands or markup
  stand for themselves, and lines indented beyond the comment's text are
  shown as they are written (lists and formulas).

Each output line stays on the line it came from, so that Doxygen's warnings
name the header's own line numbers."""

import re
import sys

# Characters Doxygen reads as commands or HTML.
SPECIAL = re.compile(r"([\\@%<>&#$])")


def escape(text):
    """text with Doxygen's special characters escaped, except between
    double quotes, where Doxygen shows everything as it is."""
    parts = text.split('"')
    for index in range(0, len(parts), 2):
        parts[index] = SPECIAL.sub(r"\\\1", parts[index])
    return '"'.join(parts)


def convert_body(lines):
    """The lines of one comment's text (without "/*", " * " and "*/") as
    Doxygen text, each with whether it is shown as written: escaped, with
    runs of lines indented beyond the text set verbatim. The markers go on
    existing lines, so the count stays."""
    texts = [line for line in lines if line.strip()]
    base = min((len(t) - len(t.lstrip()) for t in texts), default=0)
    out = []
    verbatim = False
    for line in lines:
        blank = line.strip() == ""
        indented = not blank and len(line) - len(line.lstrip()) >= base + 2
        if indented and not verbatim:
            if out:
                out[-1][0] += " @verbatim"
                out.append([line, True])
            else:
                out.append(["@verbatim " + line, True])
            verbatim = True
        elif verbatim and not blank and not indented:
            out[-1][0] += " @endverbatim"
            out.append([escape(line), False])
            verbatim = False
        else:
            out.append([line if verbatim else escape(line), verbatim])
    if verbatim:
        out[-1][0] += " @endverbatim"
    return out


def split_comment(text):
    """(opening, [body lines], closing) of "/* ... */"; body lines lose a
    leading " * " continuation marker."""
    inner = text[2:-2]
    lines = inner.split("\n")
    body = []
    for number, line in enumerate(lines):
        if number > 0:
            line = re.sub(r"^\s*\* ?", "", line, count=1) if re.match(r"^\s*\*", line) else line
        body.append(line)
    return body


def rebuild(kind, text):
    """The comment text as a Doxygen comment of the given kind, on as many
    lines as it had."""
    body = convert_body(split_comment(text))
    # Body lines keep their own starts; the first follows the opening.
    prefix = {"file": "/** ", "before": "/** ", "after": "/**< "}[kind]
    # Verbatim lines go without the " * " in front, which Doxygen would
    # show there.
    lines = [prefix + body[0][0].lstrip()]
    for text, verbatim in body[1:]:
        lines.append(text if verbatim else (" * " + text if text else " *"))
    if kind == "file":
        # "@file" with no name after it: the comment describes this file.
        lines[-1] += " @file"
    return "\n".join(lines) + " */"


def is_licence(text):
    return "SPDX-License-Identifier" in text and "\n" not in text


def filter_header(source):
    out = []
    position = 0
    have_file_comment = False
    for match in re.finditer(r"/\*.*?\*/|//[^\n]*|\"(?:\\.|[^\"\\\n])*\"", source, re.S):
        token = match.group(0)
        out.append(source[position:match.start()])
        position = match.end()
        if token.startswith('"') or token.startswith("/**") or token.startswith("//"):
            out.append(token)
            continue
        if is_licence(token):
            out.append(token)
            continue
        line_start = source.rfind("\n", 0, match.start()) + 1
        code_before = source[line_start:match.start()].strip() != ""
        if not have_file_comment:
            kind = "file"
            have_file_comment = True
        elif code_before:
            kind = "after"
        else:
            kind = "before"
        out.append(rebuild(kind, token))
    out.append(source[position:])
    return "".join(out)


def main(argv):
    with open(argv[1], encoding="utf-8") as stream:
        sys.stdout.write(filter_header(stream.read()))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
