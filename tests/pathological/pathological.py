#!/usr/bin/env python3
"""Pathological inputs: a table of rows, each a name, a text made by code, the
options of one run, the properties that its output must have, and a time
limit. A text from a stranger may be deep, long, repetitive or not text at
all; quirn must still end with status 0, within a bound of time, memory and
output size, and keep the words it was given.

The time limit is a guard against a run that hangs or that does work
growing faster than its input (a quadratic pass): the sizes are chosen so
that a sound run takes a small part of it. Speed is measured by the
benchmark, not here.

Usage: pathological.py QUIRN [--scale F] [--sanitized] [--only NAME]... [--list]
  --scale F      input sizes relative to the release sizes (default 1, or
                 QUIRN_PATHOLOGICAL_SCALE when set)
  --sanitized    the binary is a sanitizer build: its memory is not checked
  --only NAME    run the rows of that name (a row name, or its part before "/")
  --list         print the row names and stop
QUIRN_PATHOLOGICAL_TIME_FACTOR stretches every time limit (a slow or busy
machine). Exit status: 0 when every row passed (rows marked as expected to
fail must fail), 1 otherwise.
"""

import functools
import os
import random
import re
import shutil
import signal
import sys
import tempfile
import time
import zipfile

SEPARATOR = b"<>" * 34
SCALE = 1.0
TIME = "/usr/bin/time" if os.access("/usr/bin/time", os.X_OK) else None


def n(base, least=1):
    """A size: BASE at release scale, at least LEAST."""
    return max(least, int(base * SCALE))


def body(text):
    """TEXT as the body of a book: after the separator line."""
    return SEPARATOR + b"\n" + text


@functools.lru_cache(maxsize=None)
def words(count, prefix=b"w"):
    """COUNT words that occur nowhere else: w0 w1 w2 ..."""
    return tuple(b"%s%dz" % (prefix, i) for i in range(count))


# What a run wrote, with the text it was given.
class run:
    def __init__(self, text):
        self.text = text
        self.status = None
        self.seconds = 0.0
        self.rss_kb = 0
        self.stderr = b""
        self.files = {}
        self.stopped = None  # why the runner stopped the run, if it did

    @property
    def output(self):
        return b"".join(self.files[name] for name in sorted(self.files))


# Checks: each takes a run and returns a complaint, or None.

def status(expected=0):
    def check(r):
        if r.status != expected:
            return "status %s, not %d: %s" % (r.status, expected, tail(r.stderr))
    return check


def size_at_most(factor, extra=1 << 20):
    """The output is at most FACTOR times the input plus EXTRA bytes."""
    def check(r):
        limit = factor * len(r.text) + extra
        size = sum(len(v) for v in r.files.values())
        if size > limit:
            return "%d bytes written, more than %d" % (size, limit)
    check.limit = lambda text: factor * len(text) + extra
    return check


def matches(pattern, count=None, at_least=None, where="output"):
    """PATTERN (bytes regex) occurs in the output (or "stderr"): COUNT times
    exactly, at least AT_LEAST times, or at least once."""
    regex = re.compile(pattern)

    def check(r):
        found = len(regex.findall(r.stderr if where == "stderr" else r.output))
        if count is not None and found != count:
            return "%r found %d times in the %s, not %d" % (pattern, found, where, count)
        if count is None and found < (at_least or 1):
            return "%r found %d times in the %s, fewer than %d" % (pattern, found, where, at_least or 1)
    return check


WORD = re.compile(rb"[A-Za-z][0-9]+[zQ]")


def every_word(make):
    """Every word of MAKE() (computed again from the scale) is in the output.
    The words are a letter, digits, and "z" or "Q"."""
    def check(r):
        found = set(WORD.findall(r.output))
        expected = make()
        if not found.issuperset(expected):
            missing = [w for w in expected if w not in found]
            return "%d words missing, the first %r" % (len(missing), missing[0])
    return check


def file_count(count):
    def check(r):
        if len(r.files) != count:
            return "%d files written, not %d" % (len(r.files), count)
    return check


def longest_line(data):
    return max(map(len, data.split(b"\n")), default=0)


def memory_bounded(r, held, sanitized):
    """What any mode may hold: a few copies of the longest line, read or
    written, a fixed allowance, and HELD times the input for what the row's
    mode keeps to the end by design; beyond that the memory must not grow
    with the number of lines."""
    if sanitized or r.rss_kb is None:
        return None
    longest = max([longest_line(r.text)] + [longest_line(v) for v in r.files.values()])
    limit_kb = (32 * 1024 * 1024 + 8 * longest + int(held * len(r.text))) // 1024
    if r.rss_kb > limit_kb:
        return "%d kB used, more than %d kB" % (r.rss_kb, limit_kb)


def tail(data, lines=3):
    return b" | ".join(data.strip().split(b"\n")[-lines:]).decode("latin-1")[:300]


# Every mode, for the rows that only ask for survival in bounds.
EVERY_MODE = [
    ("latex", ["--latex"]),
    ("html", ["--html"]),
    ("html-single", ["--html", "--single-file"]),
    ("palm", ["--palm"]),
    ("clean", ["--clean"]),
    ("check", ["--check"]),
    ("latex-french", ["--latex", "--french-punctuation", "--babel", "french"]),
    ("palm-french", ["--palm", "--french-punctuation"]),
    ("epub", ["--epub"]),
]
GENERATORS = [m for m in EVERY_MODE if m[0] in ("latex", "html", "html-single", "palm", "epub")]
SUBSTITUTING = [m for m in EVERY_MODE if m[0] in ("latex", "palm")]


class row:
    def __init__(self, name, make, args, checks=(), seconds=10, expect_failure=None, held=0):
        self.held = held
        self.name = name
        self.make = make
        self.args = args
        self.checks = list(checks)
        self.seconds = seconds
        self.expect_failure = expect_failure


# The Palm notes section is written at the end of the document, so the
# notes, converted, are held until then.
PALM_HELD = 12


def rows_for(name, make, modes, checks=(), seconds=10, expect_failure=None, per_mode=None, keeps=None, held=0):
    """One row per mode: NAME/MODE. PER_MODE maps a mode to checks of its
    own; KEEPS makes the words that every mode but the audit must write;
    HELD is what the generators keep in memory, in bytes per input byte."""
    result = []
    for mode, args in modes:
        extra = list((per_mode or {}).get(mode, []))
        if keeps is not None and mode != "check":
            extra.append(every_word(keeps))
        keeps_held = held if mode not in ("clean", "check") else 0
        if mode.startswith("palm"):
            keeps_held = max(keeps_held, PALM_HELD)
        result.append(row(name + "/" + mode, make, args, list(checks) + extra, seconds, expect_failure, keeps_held))
    return result


# The inputs. Each is a function of nothing: sizes come from SCALE.

def deep_open_brackets():
    # Nested footnote brackets, closed, then left open line after line.
    depth = n(10000)
    lines = [b"Start" + b"[" * depth + b" deep " + b"]" * depth]
    lines += [b"[open " + w for w in words(n(10000))]
    return body(b"\n".join(lines) + b"\n")


def unclosed_brackets():
    return body(b"Text " + b"[" * n(200000) + b" and then nothing closes.\n")


def deep_underscores():
    lines = [b"_" * n(200000) + b" odd"]
    lines += [b"_" + w for w in words(n(20000))]
    return body(b"\n".join(lines) + b"\n")


def deep_mathematics():
    lines = [b"\\(" * n(100000) + b" x"]
    lines += [b"\\( " + w + b" _ [" for w in words(n(20000))]
    return body(b"\n".join(lines) + b"\n")


def stray_brackets():
    return body(b"\n".join(w + b" ]" for w in words(n(50000))) + b"\n")


def many_substitute_specials():
    # Distinct pairs that share their bytes, so that every line is searched
    # for every pair; each line holds the search text of one.
    count = n(3000)
    specials = [b"<><><>Special:LaTeX Substitute /k%dq/K%dQ/<><><>" % (i, i) for i in range(count)]
    specials += [b"<><><>Special:Palm Substitute /k%dq/K%dQ/<><><>" % (i, i) for i in range(count)]
    text = [b"Line k%dq of text, with words around it." % i for i in range(count)]
    return body(b"\n".join(specials) + b"\n\n" + b"\n".join(text) + b"\n")


def replaced_words():
    return [b"K%dQ" % i for i in range(n(3000))]


def substitution_growth():
    # Each pair doubles every "a" of a line.
    special = b"<><><>Special:%s Substitute /a/aa/<><><>"
    lines = [special % b"LaTeX"] * 22 + [special % b"Palm"] * 22
    return body(b"\n".join(lines) + b"\n\n" + b"a banana and a pear are all a man can have.\n" * 20)


def long_search_text():
    # A search text that almost matches everywhere: a search that goes back
    # in the line would cost its length at every byte.
    search = b"a" * n(5000, 2) + b"b"
    specials = b"<><><>Special:LaTeX Substitute /%s/x/<><><>\n<><><>Special:Palm Substitute /%s/x/<><><>\n" % (
        search, search)
    return body(specials + b"\n" + (b"a" * n(200000) + b"\n") * 10 + b"a" * 10 + search + b"\n")


def million_short_lines():
    ws = words(n(1000000))
    out = []
    for i in range(0, len(ws), 8):
        out.append(b"\n".join(ws[i:i + 8]))
    return body(b"\n\n".join(out) + b"\n")


def one_long_line():
    piece = b'Some _italic_ words[with a note] -- and ... "quotes" <&> \\(x_1\\) '
    size = n(8000000)
    return body((piece * (size // len(piece) + 1))[:size] + b"\n")


def big_table():
    lines = [b"  Name   Value"] + [b"  row%d   %d   x" % (i, i) for i in range(n(300000))]
    return body(b"\n".join(lines) + b"\n")


def centred_runs():
    centred = [b" " * 25 + b"centred " + w for w in words(n(100000))]
    return body(b"Text.\n\n" + b"\n".join(centred) + b"\n")


def chapters():
    out = [b" " * 30 + b"THE TITLE", b" " * 30 + b"=========", b""]
    for i in range(1, n(3000) + 1):
        out += [b" " * 30 + b"%d" % i, b" " * 29 + b"-----", b" " * 25 + b"Name c%dz" % i, b"",
                b"Text of chapter p%dz." % i, b""]
    return body(b"\n".join(out) + b"\n")


def chapter_count():
    return n(3000)


def chapter_words():
    return [b"c%dz" % i for i in range(1, chapter_count() + 1)] + [b"p%dz" % i for i in range(1, chapter_count() + 1)]


def control_and_zero_bytes():
    return body(b"a\0b\x01c\x1bd\t\0\x7f\x9f\xa0\xff\n" * n(20000))


def random_bytes():
    rng = random.Random(7)
    return rng.randbytes(n(1000000))


def random_body():
    return body(random_bytes())


def carriage_returns_only():
    return body(b"a line ended the old way\r" * n(200000))


def bare_lines():
    # Nothing but line ends, blanks and separators.
    return (b"\n" * n(200000) + (SEPARATOR + b"\n") * n(1000) + b" \n" * n(200000))


def table():
    out = []
    mismatch = rb"Mismatched end of footnote"
    out += rows_for("deep-open-brackets", deep_open_brackets, EVERY_MODE, [size_at_most(16)],
                    keeps=lambda: words(n(10000)))
    # Each bracket inside an open note is written as a marked bracket in
    # HTML, some eighty bytes of markup.
    out += rows_for("unclosed-brackets", unclosed_brackets, GENERATORS, [size_at_most(100)])
    out += rows_for("deep-underscores", deep_underscores, GENERATORS, [size_at_most(16)],
                    keeps=lambda: words(n(20000)))
    out += rows_for("deep-mathematics", deep_mathematics, GENERATORS, [size_at_most(16)],
                    keeps=lambda: words(n(20000)))
    out += rows_for("stray-close-bracket", stray_brackets, GENERATORS, [size_at_most(16)],
                    keeps=lambda: words(n(50000)),
                    per_mode={"latex": [matches(mismatch, count=n(50000), where="stderr")],
                              "palm": [matches(mismatch, count=n(50000), where="stderr")],
                              "epub": [matches(mismatch, count=n(50000), where="stderr")]})
    out += rows_for("many-substitute-specials", many_substitute_specials, SUBSTITUTING,
                    [size_at_most(4), matches(rb"k\d+q", count=0)], keeps=replaced_words)
    # Twenty lines of 43 bytes under 22 pairs that each double every "a":
    # without a bound, a gigabyte. Each line stops after five pairs (446
    # bytes; a sixth would pass 16 times 43).
    held = rb"a{32} ba{32}na{32}na{32} a{32}nd a{32} pea{32}r a{32}re a{32}ll a{32} ma{32}n ca{32}n ha{32}ve\."
    out += rows_for("substitution-growth", substitution_growth, SUBSTITUTING,
                    [size_at_most(0, 64 * 1024), matches(held, count=20)], seconds=5)
    out += rows_for("substitution-growth-message", substitution_growth, SUBSTITUTING,
                    [matches(rb"(?m)^\d+: Substitute special /a/aa/", count=1, where="stderr")],
                    seconds=5)
    out += rows_for("long-search-text", long_search_text, SUBSTITUTING, [size_at_most(2), matches(rb"a{10}x")])
    out += rows_for("million-short-lines", million_short_lines, GENERATORS + [EVERY_MODE[4]], [size_at_most(16)],
                    keeps=lambda: words(n(1000000)), seconds=30)
    out += rows_for("one-long-line", one_long_line, EVERY_MODE, [size_at_most(16)], seconds=30)
    out += rows_for("big-table", big_table, EVERY_MODE, [size_at_most(16)], seconds=20)
    # The parser holds a run of centred lines until its end shows whether it
    # heads a chapter.
    out += rows_for("centred-runs", centred_runs, EVERY_MODE, [size_at_most(16)],
                    keeps=lambda: words(n(100000)), seconds=20, held=4)
    out += rows_for("many-chapters", chapters, GENERATORS, [size_at_most(64)], keeps=chapter_words,
                    per_mode={"latex": [matches(rb"\\chapter\*?\{", count=chapter_count())],
                              # the chapters, the base file and the five button images
                              "html": [file_count(chapter_count() + 1 + 5)],
                              "palm": [matches(rb"\\x\\b", count=chapter_count())],
                              "epub": [matches(rb"<h2>", count=chapter_count())]})
    out += rows_for("control-and-zero-bytes", control_and_zero_bytes, EVERY_MODE, [size_at_most(16)])
    out += rows_for("random-bytes", random_bytes, EVERY_MODE, [size_at_most(80)])
    out += rows_for("random-body", random_body, EVERY_MODE, [size_at_most(80)])
    out += rows_for("carriage-returns-only", carriage_returns_only, EVERY_MODE, [size_at_most(16)])
    out += rows_for("bare-lines", bare_lines, EVERY_MODE, [size_at_most(16)])
    return out


# The text of the rows run last: the rows of one input follow each other.
TEXTS = {}


def execute(r, quirn, sanitized, time_factor, work):
    """Runs row R; returns the run and a list of complaints."""
    if r.make not in TEXTS:
        TEXTS.clear()
        TEXTS[r.make] = r.make()
    text = TEXTS[r.make]
    result = run(text)
    path = os.path.join(work, "in.etx")
    with open(path, "wb") as f:
        f.write(text)
    outdir = os.path.join(work, "out")
    os.mkdir(outdir)
    limit = r.seconds * time_factor
    # A run that writes far past the size bound is stopped before it fills
    # the disk.
    size_bounds = [c.limit(text) for c in r.checks if hasattr(c, "limit")]
    stop_size = 4 * min(size_bounds) + (64 << 20) if size_bounds else None
    # The peak memory of quirn alone, as /usr/bin/time sees it from its own
    # small process: a child spawned from here would count this script's.
    measured = os.path.join(work, "time")
    command = [quirn] + r.args + [path, os.path.join(outdir, "book")]
    if TIME is not None:
        command = [TIME, "-f", "%M", "-o", measured] + command
    with open(os.path.join(work, "stderr"), "wb") as err:
        start = time.monotonic()
        # In the scratch folder: the HTML button images are written there.
        here = os.getcwd()
        os.chdir(work)
        try:
            pid = os.posix_spawn(command[0], command, os.environ, setpgroup=0,
                                 file_actions=[(os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0),
                                               (os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
                                               (os.POSIX_SPAWN_DUP2, err.fileno(), 2)])
        finally:
            os.chdir(here)
        polls = 0
        while True:
            done, wait_status = os.waitpid(pid, os.WNOHANG)
            if done != 0:
                break
            elapsed = time.monotonic() - start
            polls += 1
            written = None
            if stop_size is not None and polls % 10 == 0:
                written = sum(e.stat().st_size for e in os.scandir(outdir))
            if elapsed > limit or (written is not None and written > stop_size):
                result.stopped = ("stopped after %.0f s" % limit if elapsed > limit
                                  else "stopped after writing %d bytes" % written)
                os.killpg(pid, signal.SIGKILL)
                done, wait_status = os.waitpid(pid, 0)
                break
            time.sleep(0.02)
        result.seconds = time.monotonic() - start
    result.status = (os.WEXITSTATUS(wait_status) if os.WIFEXITED(wait_status)
                     else "signal %d" % os.WTERMSIG(wait_status))
    if TIME is not None and not result.stopped:
        with open(measured, "rb") as f:
            report = [line for line in f.read().split(b"\n") if line.strip()]
        for line in report:
            if line.startswith(b"Command terminated by signal"):
                result.status = "signal " + line.split()[-1].decode()
        result.rss_kb = int(report[-1]) if report and report[-1].isdigit() else None
    with open(os.path.join(work, "stderr"), "rb") as f:
        result.stderr = f.read()
    if result.stopped:
        return result, [result.stopped]
    for entry in sorted(os.scandir(outdir), key=lambda e: e.name):
        with open(entry.path, "rb") as f:
            result.files[entry.name] = f.read()
        # An EPUB book is judged by the documents it holds.
        if result.files[entry.name].startswith(b"PK\x03\x04"):
            with zipfile.ZipFile(entry.path) as book:
                del result.files[entry.name]
                for member in book.namelist():
                    result.files[entry.name + "/" + member] = book.read(member)
    complaints = [c for c in [status(0)(result)] + [check(result) for check in r.checks] if c]
    memory = memory_bounded(result, r.held, sanitized)
    if memory:
        complaints.append(memory)
    return result, complaints


def main(argv):
    global SCALE
    args = argv[1:]
    quirn = None
    only = []
    sanitized = False
    listing = False
    SCALE = float(os.environ.get("QUIRN_PATHOLOGICAL_SCALE", "0") or 0)
    scale_given = None
    i = 0
    while i < len(args):
        a = args[i]
        if a == "--scale":
            scale_given = float(args[i + 1])
            i += 1
        elif a == "--only":
            only.append(args[i + 1])
            i += 1
        elif a == "--sanitized":
            sanitized = True
        elif a == "--list":
            listing = True
        elif quirn is None:
            quirn = os.path.realpath(a)
        else:
            sys.exit(__doc__)
        i += 1
    if not SCALE:
        SCALE = scale_given if scale_given is not None else 1.0
    rows = table()
    if listing:
        for name in sorted({r.name.split("/")[0] for r in rows}):
            print(name)
        return 0
    if quirn is None:
        sys.exit(__doc__)
    if only:
        rows = [r for r in rows if r.name in only or r.name.split("/")[0] in only]
        if not rows:
            sys.exit("no row named %s" % ", ".join(only))
    time_factor = float(os.environ.get("QUIRN_PATHOLOGICAL_TIME_FACTOR", "1"))

    failures = 0
    for r in rows:
        work = tempfile.mkdtemp(prefix="quirn-pathological-")
        try:
            result, complaints = execute(r, quirn, sanitized, time_factor, work)
        finally:
            shutil.rmtree(work, ignore_errors=True)
        size = sum(len(v) for v in result.files.values())
        measure = "%d bytes in, %d out, %.2f s" % (len(result.text), size, result.seconds)
        if result.rss_kb is not None:
            measure += ", %d kB" % result.rss_kb
        if r.expect_failure and complaints:
            print("xfail %s (%s): %s; expected: %s" % (r.name, measure, complaints[0], r.expect_failure))
        elif r.expect_failure:
            print("FAIL  %s (%s): passed, but is marked as expected to fail (%s); remove the mark" %
                  (r.name, measure, r.expect_failure))
            failures += 1
        elif complaints:
            print("FAIL  %s (%s): %s" % (r.name, measure, "; ".join(complaints)))
            failures += 1
        else:
            print("ok    %s (%s)" % (r.name, measure))
        sys.stdout.flush()
    print("scale %g: %d of %d rows failed" % (SCALE, failures, len(rows)) if failures
          else "scale %g: all %d rows passed" % (SCALE, len(rows)))
    return 1 if failures else 0


if __name__ == "__main__":
    signal.signal(signal.SIGINT, signal.SIG_DFL)
    sys.exit(main(sys.argv))
