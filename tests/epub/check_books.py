#!/usr/bin/env python3
"""Has the EPUB validator, or a real e-book reader, accept the books quirn writes.

usage: check_books.py epubcheck|reader QUIRN SOURCE_DIR

The books: examples/sample.etx, the input of every epub- end-to-end case
(with the case's own options) and every book of ../shared/corpus (where
that folder is present; it is reported when absent).

  epubcheck  Runs epubcheck on each book (as `java -jar` on its jar where the
             installed command cannot run by itself); any error or fatal
             message fails, warnings are shown.
  reader     Has calibre's ebook-convert turn each book into plain text and
             checks that the text holds every chapter heading and every note
             the book's documents hold, and the title; and has calibre's
             ebook-meta take the book's cover picture out, as its library
             does to show the book.

Exits 77 (skipped) when the tool is not installed.
"""

import concurrent.futures
import html
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

SKIP = 77
EPUBCHECK_JARS = ['/usr/share/java/epubcheck.jar']
TIMEOUT = 1200


def books(quirn, source_dir, work):
    """(name, path of the .epub) for every book, written into WORK."""
    made = []

    def convert(name, args, cwd, output):
        run = subprocess.run([quirn] + args, cwd=cwd, capture_output=True)
        if run.returncode != 0:
            sys.exit('FAILED: quirn %s ended with status %d: %s'
                     % (' '.join(args), run.returncode, run.stderr.decode('latin-1')[-2000:]))
        made.append((name, os.path.join(cwd, output)))

    convert('sample', ['--epub', os.path.join(source_dir, 'examples', 'sample.etx'), 'sample.epub'], work,
            'sample.epub')

    cases = os.path.join(source_dir, 'tests', 'e2e', 'cases')
    for case in sorted(os.listdir(cases)):
        folder = os.path.join(cases, case)
        expected = os.path.join(folder, 'expected', 'status')
        if not case.startswith('epub-') or not os.path.exists(expected):
            continue
        with open(expected) as f:
            if f.read().strip() != '0':
                continue
        with open(os.path.join(folder, 'args')) as f:
            args = f.read().split('\n')[:-1]
        place = os.path.join(work, case)
        shutil.copytree(os.path.join(folder, 'in'), place)
        convert('case ' + case, args, place, args[-1])

    corpus = os.path.normpath(os.path.join(source_dir, '..', 'shared', 'corpus'))
    names = sorted(n for n in os.listdir(corpus) if n.endswith('.etx')) if os.path.isdir(corpus) else []
    if not names:
        print('NOTE: the corpus folder %s is absent; its books were skipped.' % corpus)
    for name in names:
        output = name[:-4] + '.epub'
        convert('corpus ' + name[:-4], ['--epub', os.path.join(corpus, name), output], work, output)
    return made


# ---- epubcheck

def epubcheck_command():
    # Debian's command is the jar itself, which runs only where binfmt_misc
    # hands jars to Java: the jar is run by Java directly where it can be.
    java = shutil.which('java')
    for jar in EPUBCHECK_JARS:
        if java is not None and os.path.exists(jar):
            return [java, '-jar', jar]
    command = shutil.which('epubcheck')
    if command is not None:
        try:
            probe = subprocess.run([command, '--version'], capture_output=True, timeout=300)
            if probe.returncode == 0:
                return [command]
        except (OSError, subprocess.TimeoutExpired):
            pass
    return None


def epubcheck(command, book):
    run = subprocess.run(command + [book], capture_output=True, timeout=TIMEOUT)
    report = (run.stdout + run.stderr).decode('utf-8', 'replace')
    counts = re.search(r'Messages: (\d+) fatals? / (\d+) errors? / (\d+) warnings?', report)
    problems = [line for line in report.splitlines() if line.startswith(('ERROR', 'FATAL'))]
    warnings = [line for line in report.splitlines() if line.startswith('WARNING')]
    failed = run.returncode != 0 or counts is None or counts.group(1) != '0' or counts.group(2) != '0'
    return failed, problems or ([] if not failed else [report[-2000:]]), warnings


def check_with_epubcheck(made):
    command = epubcheck_command()
    if command is None:
        print('SKIPPED: epubcheck is not installed (Debian package epubcheck); the books were not validated.')
        sys.exit(SKIP)
    failures = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        results = pool.map(lambda book: epubcheck(command, book[1]), made)
        for (name, _), (failed, problems, warnings) in zip(made, results):
            print('%s %s: %d errors, %d warnings' % ('FAIL' if failed else 'ok  ', name, len(problems), len(warnings)))
            for line in problems[:20] + warnings[:5]:
                print('    ' + line)
            failures += failed
    if failures:
        sys.exit('FAILED: epubcheck found errors in %d of %d books' % (failures, len(made)))
    print('PASSED: epubcheck accepts all %d books' % len(made))


# ---- calibre

def squeeze(text):
    return ' '.join(text.replace('\u00a0', ' ').split())


def text_of(markup):
    """The words of an XHTML fragment: tags gone, line breaks kept."""
    markup = re.sub(r'<br\s*/>', '\n', markup)
    return html.unescape(re.sub(r'<[^>]*>', '', markup))


def expectations(book):
    """The title page's title (None without one), the lines of each chapter
    heading, and the text of each note."""
    with zipfile.ZipFile(book) as z:
        names = z.namelist()
        title = None
        if 'EPUB/front.xhtml' in names:
            found = re.search(r'<h1 class="title">(.*?)</h1>', z.read('EPUB/front.xhtml').decode('utf-8'), re.S)
            title = squeeze(text_of(found.group(1))) if found else None
        headings = []
        for name in names:
            if re.fullmatch(r'EPUB/chapter\d+\.xhtml', name):
                document = z.read(name).decode('utf-8')
                found = re.search(r'<h2>(.*?)</h2>', document, re.S)
                if found:
                    headings.append([squeeze(line) for line in text_of(found.group(1)).split('\n') if squeeze(line)])
        notes = []
        if 'EPUB/notes.xhtml' in names:
            document = z.read('EPUB/notes.xhtml').decode('utf-8')
            for note in re.findall(r'<aside [^>]*><p><a [^>]*>\d+\.</a>(.*?)</p></aside>', document, re.S):
                notes.append(squeeze(text_of(note)))
    return title, headings, notes


def read_with_calibre(reader, book, home):
    target = book[:-5] + '.txt'
    env = dict(os.environ, QT_QPA_PLATFORM='offscreen', HOME=home)
    run = subprocess.run([reader, book, target], env=env, capture_output=True, timeout=TIMEOUT)
    log = (run.stdout + run.stderr).decode('utf-8', 'replace')
    if run.returncode != 0 or re.search(r'Traceback|\bERROR\b', log):
        return None, log[-3000:]
    with open(target, encoding='utf-8-sig') as f:
        return f.read(), log


def cover_of(book, home):
    """None when calibre's ebook-meta finds the cover picture, else its report."""
    meta = shutil.which('ebook-meta')
    if meta is None:
        return "calibre's ebook-meta is not installed"
    target = book[:-5] + '.cover.png'
    env = dict(os.environ, QT_QPA_PLATFORM='offscreen', HOME=home)
    run = subprocess.run([meta, '--get-cover=' + target, book], env=env, capture_output=True, timeout=TIMEOUT)
    log = (run.stdout + run.stderr).decode('utf-8', 'replace')
    if run.returncode != 0 or 'Cover saved to' not in log or not os.path.exists(target):
        return log[-3000:]
    with open(target, 'rb') as f:
        if f.read(8) != b'\x89PNG\r\n\x1a\n':
            return 'the cover ebook-meta saved is no PNG file'
    return None


def check_with_reader(made, work):
    reader = shutil.which('ebook-convert')
    if reader is None:
        print("SKIPPED: calibre's ebook-convert is not installed; the books were not read by a reader.")
        sys.exit(SKIP)
    home = os.path.join(work, 'home')
    os.makedirs(home, exist_ok=True)
    failures = 0
    for name, book in made:
        title, headings, notes = expectations(book)
        extracted, log = read_with_calibre(reader, book, home)
        if extracted is None:
            print('FAIL %s: ebook-convert failed:\n%s' % (name, log))
            failures += 1
            continue
        text = squeeze(extracted)
        missing = []
        if title is not None and title not in text:
            missing.append('title %r' % title)
        for heading in headings:
            missing += ['chapter heading line %r' % line for line in heading if line not in text]
        missing += ['note %r' % note for note in notes if note not in text]
        no_cover = cover_of(book, home)
        if no_cover is not None:
            missing.append('the cover picture (ebook-meta --get-cover: %s)' % no_cover.strip())
        if missing:
            failures += 1
            print('FAIL %s: the reader\'s text lacks %d of what the book holds:' % (name, len(missing)))
            for item in missing[:10]:
                print('    ' + item)
        else:
            print('ok   %s: %s%d chapter headings, %d notes and the cover read'
                  % (name, 'title, ' if title is not None else '', len(headings), len(notes)))
    if failures:
        sys.exit('FAILED: ebook-convert did not read %d of %d books whole' % (failures, len(made)))
    print('PASSED: ebook-convert read the title, every heading and every note, and ebook-meta the cover, '
          'of all %d books' % len(made))


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ('epubcheck', 'reader'):
        sys.exit('usage: check_books.py epubcheck|reader QUIRN SOURCE_DIR')
    mode, quirn, source_dir = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    if mode == 'epubcheck' and epubcheck_command() is None:
        check_with_epubcheck([])
    if mode == 'reader' and shutil.which('ebook-convert') is None:
        check_with_reader([], None)
    with tempfile.TemporaryDirectory(prefix='quirn-epub-%s-' % mode) as work:
        made = books(quirn, source_dir, work)
        if mode == 'epubcheck':
            check_with_epubcheck(made)
        else:
            check_with_reader(made, work)


if __name__ == '__main__':
    main()
