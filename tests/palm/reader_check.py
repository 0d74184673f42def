#!/usr/bin/env python3
"""Has a real Palm Markup Language reader read the document quirn writes.

Converts a sample etext with --palm, lets calibre's ebook-convert turn the
document into plain text, and checks that the text it extracted holds the
title, every chapter heading, every word of the body in order and every
note. Exits 77 (skipped) where ebook-convert is not installed.

Usage: reader_check.py QUIRN SAMPLE.etx
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
SEPARATOR = "<>" * 34
NOTES_TITLE = "\u00b9 \u00b2 \u00b3 \u2026"  # superscript one, two, three, ellipsis
TIMEOUT = 600


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


def words(text):
    """Letters and digits only: markup, quotes, dashes and ellipses differ
    between the etext and the extracted text by design."""
    return re.findall(r"[^\W_]+", text)


def squeeze(text):
    return " ".join(text.split())


def is_rule(line, char):
    stripped = line.strip()
    return line.startswith(" ") and len(stripped) >= 3 and stripped == char * len(stripped)


def read_body(path):
    with open(path, encoding="latin-1") as f:
        lines = [line.rstrip() for line in f.read().split("\n")]
    separators = [i for i, line in enumerate(lines) if line == SEPARATOR]
    if len(separators) >= 2:
        return lines[separators[0] + 1 : separators[1]]
    if len(separators) == 1:
        return lines[separators[0] + 1 :]
    return lines


def expectations(body):
    """The title, the chapter headings as quirn writes them, the notes and
    the body with the notes taken out."""
    title_end = next((i for i, line in enumerate(body) if is_rule(line, "=")), None)
    title = squeeze(" ".join(body[:title_end])) if title_end is not None else None

    headings = []
    for i, line in enumerate(body):
        if not is_rule(line, "-"):
            continue
        number = body[i - 1].strip() if i > 0 else ""
        name = body[i + 1].strip() if i + 1 < len(body) else ""
        if number and name:
            headings.append(number + ": " + name)
        elif number or name:
            headings.append(number or name)
        else:
            headings.append("\u2014 %d\u2014" % (len(headings) + 1))

    text = "\n".join(line for line in body if not is_rule(line, "=") and not is_rule(line, "-"))
    notes = [squeeze(note) for note in re.findall(r"\[([^\]]*)\]", text)]
    prose = re.sub(r"\[[^\]]*\]", " ", text)
    return title, headings, notes, prose


def main():
    if len(sys.argv) != 3:
        fail("usage: reader_check.py QUIRN SAMPLE.etx")
    quirn, sample = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    reader = shutil.which("ebook-convert")
    if reader is None:
        print("SKIPPED: calibre's ebook-convert is not installed; the Palm document was not read by a reader.")
        sys.exit(SKIP)
    if not os.path.exists(sample):
        fail("the sample etext %s is missing" % sample)

    with tempfile.TemporaryDirectory(prefix="quirn-palm-reader-") as work:
        run = subprocess.run([quirn, "--palm", sample, "sample.pml"], cwd=work, capture_output=True)
        if run.returncode != 0:
            fail("quirn --palm ended with status %d: %s" % (run.returncode, run.stderr.decode("latin-1")))

        # The reader is a Qt program: it needs no display, and a home of its own.
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=os.path.join(work, "home"))
        os.makedirs(env["HOME"])
        try:
            converted = subprocess.run(
                [reader, "sample.pml", "sample.txt"], cwd=work, env=env, capture_output=True, timeout=TIMEOUT
            )
        except subprocess.TimeoutExpired:
            fail("ebook-convert did not finish within %d seconds" % TIMEOUT)
        log = (converted.stdout + converted.stderr).decode("utf-8", "replace")
        if converted.returncode != 0:
            fail("ebook-convert ended with status %d:\n%s" % (converted.returncode, log))
        if re.search(r"Traceback|\bERROR\b", log):
            fail("ebook-convert reported an error:\n" + log)
        with open(os.path.join(work, "sample.txt"), encoding="utf-8-sig") as f:
            extracted = f.read()

    title, headings, notes, prose = expectations(read_body(sample))
    lines = [squeeze(line) for line in extracted.split("\n")]

    if title is None:
        fail("the sample has no title")
    if title not in lines:
        fail("the title %r is not a line of the extracted text" % title)
    print("title: " + title)

    if not headings:
        fail("the sample has no chapter heading")
    for heading in headings:
        if heading not in lines:
            fail("the chapter heading %r is not a line of the extracted text" % heading)
        print("chapter heading: " + heading)

    if NOTES_TITLE in lines:
        split = lines.index(NOTES_TITLE)
        text_part, notes_part = "\n".join(lines[:split]), " ".join(lines[split + 1 :])
    elif notes:
        fail("the notes section is missing")
    else:
        text_part, notes_part = "\n".join(lines), ""

    # The references to the notes read [n] in the text.
    text_part = re.sub(r"\[\d+\]", " ", text_part)
    expected, seen = words(prose), words(text_part)
    if expected != seen:
        at = next((i for i, (a, b) in enumerate(zip(expected, seen)) if a != b), min(len(expected), len(seen)))
        fail(
            "the words of the text differ from the sample's at word %d: expected %r, extracted %r"
            % (at, expected[at : at + 8], seen[at : at + 8])
        )
    print("text: all %d words of the body, in order" % len(expected))

    for number, note in enumerate(notes, 1):
        if "%d. %s" % (number, note) not in notes_part:
            fail("note %d %r is not in the notes section" % (number, note))
        print("note %d: %s" % (number, note))

    print("PASSED: ebook-convert read the Palm document of %s" % os.path.basename(sample))


if __name__ == "__main__":
    main()
