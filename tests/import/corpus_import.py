#!/usr/bin/env python3
"""Imports every downloaded book of the corpus with quirn --import and
typesets the result in every format.

usage: corpus_import.py QUIRN RAW_DIR

RAW_DIR holds the books as downloaded (NAME.txt, and NAME.utf8.txt for a
book that came in UTF-8: that one is imported with --utf8 in place of the
NAME.txt made from it); the laid-out NAME.etx of each lies in the folder
above. For each book:

  * quirn --import --verbose writes the laid-out text, with status 0;
  * the title and author on its title page are those of the .etx, and so is
    the number of chapters (indented rules of "-" in the body) for at least
    four books in ten (six .etx files miss or invent headings);
  * the text converts with status 0 and without the note that it has no
    separator line to LaTeX (compiled twice by pdflatex where it is
    installed, without errors or missing characters), to an HTML set and to
    a Palm document.

Prints, per book, what the import recognised against the .etx. Exits 77
(skipped) when RAW_DIR is absent.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

SEPARATOR = b'<>' * 34
CHAPTER_RULE = re.compile(rb'^ +-{3,}$')
TITLE_RULE = re.compile(rb'^ +={3,}$')
NO_SEPARATOR = b'No separator line'


def lines_of(path):
    with open(path, 'rb') as f:
        return f.read().split(b'\n')


def body_of(lines):
    """The lines between the first separator line and the second."""
    body, separators = [], 0
    for line in lines:
        if line == SEPARATOR and separators < 2:
            separators += 1
            continue
        if separators == 1:
            body.append(line)
    return body


def words(lines):
    return b' '.join(b' '.join(line.split()) for line in lines).decode('latin-1')


def title_page(body):
    """The centred lines over the rule of "=" and those below it."""
    title, author, i = [], [], 0
    # The import's declaration of escapes comes before the title.
    if body and body[0].startswith(b'<><><>Special:'):
        i = 1
    while i < len(body) and body[i].startswith(b' ') and body[i].strip() and not TITLE_RULE.match(body[i]):
        title.append(body[i])
        i += 1
    if i == len(body) or not TITLE_RULE.match(body[i]):
        return '', ''
    i += 1
    while i < len(body) and body[i].startswith(b' ') and body[i].strip():
        author.append(body[i])
        i += 1
    return words(title), words(author)


def chapters(body):
    return sum(1 for line in body if CHAPTER_RULE.match(line))


def run(command, cwd):
    result = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return result.returncode, result.stderr


def compiles(folder):
    """pdflatex twice over book.tex; the first error, or None."""
    for _ in range(2):
        result = subprocess.run(['pdflatex', '-interaction=nonstopmode', '-halt-on-error', 'book.tex'],
                                cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if result.returncode != 0:
            break
    path = os.path.join(folder, 'book.log')
    if not os.path.exists(path):
        return 'pdflatex wrote no log (status %d)' % result.returncode
    with open(path, 'rb') as f:
        log = f.read().decode('latin-1')
    for line in log.split('\n'):
        if line.startswith('!') or 'Missing character' in line:
            return line
    return None if result.returncode == 0 else 'pdflatex status %d' % result.returncode


def main():
    quirn, raw_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    if not os.path.isdir(raw_dir):
        print('SKIPPED: the corpus folder %s is absent; no book was imported.' % raw_dir)
        return 77
    etx_dir = os.path.dirname(raw_dir)
    names = sorted(f[:-len('.txt')] for f in os.listdir(raw_dir)
                   if f.endswith('.txt') and not f.endswith('.utf8.txt'))
    pdflatex = shutil.which('pdflatex') is not None
    if not pdflatex:
        print('NOTE: pdflatex is not installed; the LaTeX was written but not compiled.')

    failures, equal_chapters, books = [], 0, 0
    work = tempfile.mkdtemp(prefix='quirn-import-')
    try:
        for name in names:
            etx = os.path.join(etx_dir, name + '.etx')
            if not os.path.exists(etx):
                print('NOTE: %s has no laid-out .etx beside the raw folder; skipped.' % name)
                continue
            books += 1
            raw = os.path.join(raw_dir, name + '.utf8.txt')
            options = ['--utf8']
            if not os.path.exists(raw):
                raw, options = os.path.join(raw_dir, name + '.txt'), []
            folder = os.path.join(work, name)
            os.makedirs(os.path.join(folder, 'site'))

            def fail(what):
                failures.append('%s: %s' % (name, what))
                print('  FAIL: ' + what)

            status, report = run([quirn, '--import', '--verbose'] + options + [raw, 'book.etx'], folder)
            print('%s%s' % (name, ' (--utf8)' if options else ''))
            # With --utf8 the report quotes the book in UTF-8.
            for line in report.decode('utf-8' if options else 'latin-1', 'replace').rstrip('\n').split('\n'):
                print('  | ' + line)
            if status != 0:
                fail('--import ended with status %d' % status)
                continue

            imported = body_of(lines_of(os.path.join(folder, 'book.etx')))
            expected = body_of(lines_of(etx))
            got_title, got_author = title_page(imported)
            want_title, want_author = title_page(expected)
            got_chapters, want_chapters = chapters(imported), chapters(expected)
            print('  title:    %s  "%s"' % ('same' if got_title == want_title else 'DIFFERENT', got_title))
            if got_title != want_title:
                fail('title "%s", the .etx "%s"' % (got_title, want_title))
            print('  author:   %s  "%s"' % ('same' if got_author == want_author else 'DIFFERENT', got_author))
            if got_author != want_author:
                fail('author "%s", the .etx "%s"' % (got_author, want_author))
            print('  chapters: %d, the .etx %d%s' % (got_chapters, want_chapters,
                                                    '' if got_chapters == want_chapters else '  (differ)'))
            equal_chapters += got_chapters == want_chapters

            _, check = run([quirn, '--check', 'book.etx'], folder)
            summary = check.decode('latin-1').rstrip('\n').split('\n')[-1] if check else 'no findings.'
            print('  --check:  ' + summary)

            for mode, command in (('LaTeX', ['book.etx', 'book.tex']),
                                  ('HTML', ['--html', 'book.etx', 'site/book']),
                                  ('Palm', ['--palm', 'book.etx', 'book.pml'])):
                status, messages = run([quirn] + command, folder)
                if status != 0:
                    fail('%s conversion ended with status %d' % (mode, status))
                elif NO_SEPARATOR in messages:
                    fail('%s conversion found no separator line' % mode)
                elif mode == 'LaTeX' and pdflatex:
                    error = compiles(folder)
                    if error:
                        fail('pdflatex: ' + error)
                    else:
                        print('  LaTeX:    converted, pdflatex compiled it')
                else:
                    print('  %-9s converted' % (mode + ':'))
            shutil.rmtree(folder)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    if books == 0:
        print('SKIPPED: no book in %s has its .etx beside it.' % raw_dir)
        return 77
    print('%d books imported; chapters as in the .etx for %d.' % (books, equal_chapters))
    # Six .etx files miss or invent headings that the editor's lists in
    # truth/ correct (War and Peace's lacks its second epilogue, the Devil's
    # Dictionary's its preface); corpus_headings.py measures against those.
    if equal_chapters * 10 < books * 4:
        failures.append('chapter counts equal for only %d of %d books' % (equal_chapters, books))
    for failure in failures:
        print('FAIL ' + failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
