#!/usr/bin/env python3
"""Runs the examples of the text conventions through quirn.

Usage: run_conventions.py QUIRN EXAMPLES_FILE

Each example of EXAMPLES_FILE is written as a small text (a separator line,
an empty line, then the fragment as it stands), converted by QUIRN to LaTeX,
to an HTML document set and to Palm, and each output, stripped of its
document frame, is compared with the example's expected fragment. With
QUIRN_UPDATE=1 in the environment the expected fragments are rewritten in
place from what quirn writes instead.

The layout of the examples file is described at its top. In short:

    ```````````````````````````````` example TITLE
    options: --french-punctuation          (optional)
    input lines
    .
    --- latex
    ...
    --- html
    ...
    --- html notes                         (only when there are notes)
    ...
    --- palm
    ...
    --- palm notes                         (only when there are notes)
    ...
    ````````````````````````````````

The file is UTF-8; each character stands for its ISO 8859-1 byte, "→" for a
tab and "⟨XX⟩" for the byte of hexadecimal value XX (used for control bytes,
the bytes 0x7F to 0xA0 and blanks at the end of a line). In outputs, a run
of more than two empty lines is written "⟨N empty lines⟩".
"""

import os
import re
import shlex
import subprocess
import sys
import tempfile

FENCE = "`" * 32
OPEN = FENCE + " example"
SECTIONS = ["latex", "html", "html notes", "palm", "palm notes"]
HEADERS = {"--- " + name: name for name in SECTIONS}
OPTIONAL = {"html notes", "palm notes"}
SEPARATOR = b"<>" * 34
PALM_NOTES_TITLE = b"\\x\\a185 \\a178 \\a179 \\a133\\x"
BYTE = re.compile("⟨([0-9A-F]{2})⟩")
EMPTY_RUN = re.compile("^⟨([0-9]+) empty lines⟩$")


class ExampleError(Exception):
    pass


# --- the notation of the file ------------------------------------------------

def to_bytes(text, where):
    """The bytes a line of the file stands for."""
    out = bytearray()
    i = 0
    while i < len(text):
        m = BYTE.match(text, i)
        if m:
            out.append(int(m.group(1), 16))
            i = m.end()
            continue
        c = text[i]
        if c == "→":
            out.append(9)
        elif ord(c) <= 0xFF:
            out.append(ord(c))
        else:
            raise ExampleError("%s: character %r has no ISO 8859-1 byte" % (where, c))
        i += 1
    return bytes(out)


def render_line(line):
    """A line of output in the notation of the file."""
    trailing = len(line) - len(line.rstrip(b" "))
    body = line[: len(line) - trailing]
    out = []
    for b in body:
        if b == 9:
            out.append("→")
        elif b < 0x20 or 0x7F <= b <= 0xA0:
            out.append("⟨%02X⟩" % b)
        else:
            out.append(chr(b))
    out.append("⟨20⟩" * trailing)
    return "".join(out)


def render(lines):
    """Output lines in the notation of the file, long runs of empty lines
    shortened."""
    out = []
    i = 0
    while i < len(lines):
        if lines[i] == b"":
            j = i
            while j < len(lines) and lines[j] == b"":
                j += 1
            if j - i > 2:
                out.append("⟨%d empty lines⟩" % (j - i))
                i = j
                continue
        out.append(render_line(lines[i]))
        i += 1
    return out


# --- reading the file -----------------------------------------------------------

class Example:
    def __init__(self, number, title, start):
        self.number = number
        self.title = title
        self.start = start  # index of the opening fence line
        self.options = []
        self.input = []
        self.expected = {}
        self.dot = None  # index of the "." line after the input
        self.end = None  # index of the closing fence line

    def name(self):
        return "example %d (line %d): %s" % (self.number, self.start + 1, self.title)


def read_examples(lines):
    examples = []
    i = 0
    while i < len(lines):
        line = lines[i]
        if not (line == OPEN or line.startswith(OPEN + " ")):
            i += 1
            continue
        ex = Example(len(examples) + 1, line[len(OPEN):].strip(), i)
        i += 1
        if i < len(lines) and lines[i].startswith("options:"):
            ex.options = shlex.split(lines[i][len("options:"):])
            i += 1
        while i < len(lines) and lines[i] != ".":
            if lines[i] == FENCE:
                raise ExampleError(ex.name() + ": no line \".\" after the input")
            ex.input.append(lines[i])
            i += 1
        ex.dot = i
        i += 1
        section = None
        while i < len(lines) and lines[i] != FENCE:
            if lines[i] in HEADERS:
                section = HEADERS[lines[i]]
                if section in ex.expected:
                    raise ExampleError("%s: section %s twice" % (ex.name(), section))
                ex.expected[section] = []
            elif section is None:
                raise ExampleError("%s: text before the first section: %r" % (ex.name(), lines[i]))
            else:
                ex.expected[section].append(lines[i])
            i += 1
        if i >= len(lines):
            raise ExampleError(ex.name() + ": no closing fence")
        ex.end = i
        examples.append(ex)
        i += 1
    return examples


# --- running quirn -----------------------------------------------------------------

def between(lines, first, last, what):
    """The lines after the first FIRST and before the last LAST."""
    try:
        start = lines.index(first) + 1
        end = len(lines) - 1 - lines[::-1].index(last)
    except ValueError:
        raise ExampleError("no %s frame in the output" % what)
    return lines[start:end]


def trim(lines):
    while lines and lines[0] == b"":
        lines = lines[1:]
    while lines and lines[-1] == b"":
        lines = lines[:-1]
    return lines


def read_lines(path):
    with open(path, "rb") as f:
        data = f.read()
    if data.endswith(b"\n"):
        data = data[:-1]
    return data.split(b"\n")


def run(quirn, args, where):
    result = subprocess.run([quirn] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if result.returncode != 0:
        raise ExampleError("%s: quirn %s ended with status %d:\n%s"
                           % (where, " ".join(args), result.returncode,
                              result.stderr.decode("latin-1")))


def outputs(quirn, ex, folder):
    """The framed-off fragments quirn writes for EX, by section."""
    text = os.path.join(folder, "ex.etx")
    body = b"\n".join(to_bytes(line, ex.name()) for line in ex.input)
    with open(text, "wb") as f:
        f.write(SEPARATOR + b"\n\n" + body + b"\n")
    got = {}

    tex = os.path.join(folder, "ex.tex")
    run(quirn, ex.options + ["--latex", text, tex], ex.name())
    got["latex"] = trim(between(read_lines(tex), b"\\begin{document}", b"\\end{document}", "LaTeX"))

    base = os.path.join(folder, "ex")
    run(quirn, ex.options + ["--html", text, base], ex.name())
    div, enddiv = b'<div class="bodycopy">', b"</div>"
    got["html"] = trim(between(read_lines(base + ".html"), div, enddiv, "HTML"))
    notes = base + "_foot.html"
    got["html notes"] = trim(between(read_lines(notes), div, enddiv, "HTML notes")) if os.path.exists(notes) else []

    pml = os.path.join(folder, "ex.pml")
    run(quirn, ex.options + ["--palm", text, pml], ex.name())
    palm = read_lines(pml)[1:]
    if PALM_NOTES_TITLE in palm:
        k = palm.index(PALM_NOTES_TITLE)
        palm, got["palm notes"] = palm[:k], trim(palm[k:])
    else:
        got["palm notes"] = []
    got["palm"] = trim(palm)

    for name in got:
        got[name] = render(got[name])
    return got


def check_or_update(quirn, path, update):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    trailing_newline = lines and lines[-1] == ""
    if trailing_newline:
        lines.pop()
    examples = read_examples(lines)
    failures = 0
    new_lines = []
    copied = 0
    with tempfile.TemporaryDirectory(prefix="quirn-conventions-") as folder:
        for ex in examples:
            for entry in os.listdir(folder):
                os.remove(os.path.join(folder, entry))
            got = outputs(quirn, ex, folder)
            if update:
                # Everything up to the input's "." stays; the sections are
                # written afresh.
                new_lines.extend(lines[copied: ex.dot + 1])
                for name in SECTIONS:
                    if name in OPTIONAL and not got[name]:
                        continue
                    new_lines.append("--- " + name)
                    new_lines.extend(got[name])
                new_lines.append(FENCE)
                copied = ex.end + 1
                continue
            for name in SECTIONS:
                expected = ex.expected.get(name, [])
                if name not in OPTIONAL and name not in ex.expected:
                    print("%s: no section %s" % (ex.name(), name))
                    failures += 1
                elif got[name] != expected:
                    failures += 1
                    print("FAIL %s [%s]" % (ex.name(), name))
                    print("  input:")
                    for line in ex.input:
                        print("    " + line)
                    print("  expected:")
                    for line in expected:
                        print("    " + line)
                    print("  got:")
                    for line in got[name]:
                        print("    " + line)
    if update:
        new_lines.extend(lines[copied:])
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(new_lines) + ("\n" if trailing_newline else ""))
        print("%d examples rewritten in %s" % (len(examples), path))
        return 0
    if not examples:
        print("no examples in " + path)
        return 1
    print("%d examples, %d mismatches" % (len(examples), failures))
    return 1 if failures else 0


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().split("\n\n")[0], file=sys.stderr)
        return 2
    quirn, path = sys.argv[1], sys.argv[2]
    try:
        return check_or_update(quirn, path, os.environ.get("QUIRN_UPDATE") == "1")
    except ExampleError as e:
        print("error: %s" % e)
        return 1


if __name__ == "__main__":
    sys.stdout.reconfigure(encoding="utf-8")
    sys.exit(main())
