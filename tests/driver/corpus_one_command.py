#!/usr/bin/env python3
"""Converts every downloaded book of the corpus in one command, and checks
that one command gives what two give.

usage: corpus_one_command.py QUIRN SOURCE_DIR

The books are ../shared/corpus/raw beside SOURCE_DIR: NAME.txt, or
NAME.utf8.txt (read with --utf8) where the book came in UTF-8. For each:

  * `quirn --import [--utf8] --epub|--html|--palm|--latex RAW OUT` writes the
    same bytes as `quirn --import [--utf8] RAW book.etx` followed by
    `quirn --epub|--html|--palm|--latex book.etx OUT`, the date of the run
    masked (EPUB books are dated by SOURCE_DATE_EPOCH in both ways);
  * epubcheck accepts the EPUB, onsgmls the HTML set (as tests/html does,
    with its list of known departures from HTML 3.2) and its links hold;
  * `quirn --import [--utf8] --pdf RAW book.pdf` ends with status 0 and
    writes a PDF; pdftotext shows which chapter headings of
    ../shared/corpus/truth/NAME.json it holds. The headings are printed, not
    asserted: how many the import finds is measured by its own tests.

Each tool that is not installed is skipped and named; with none of them,
or without the corpus, the test is skipped (77).
"""

import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unicodedata

SKIP = 77
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'html'))
sys.path.insert(0, os.path.join(HERE, '..', 'epub'))
import check_books  # noqa: E402  (epubcheck, as the EPUB tests run it)
import validate_html  # noqa: E402  (onsgmls and links, as the HTML tests run them)

DATE = re.compile(rb'(Translated by quirn \S+ \(\S+\) on ).{24}')
EPOCH = '1700000000'


def masked(data):
    return DATE.sub(rb'\1<date>', data)


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def words(text):
    """Lower-case letters and digits only, accents dropped: what survives
    typesetting, wrapping and running heads alike."""
    text = unicodedata.normalize('NFKD', text)
    return ''.join(c for c in text.lower() if c.isalnum() and not unicodedata.combining(c))


def quirn_run(quirn, args, cwd, env=None):
    environment = dict(os.environ, SOURCE_DATE_EPOCH=EPOCH)
    environment.update(env or {})
    return subprocess.run([quirn] + args, cwd=cwd, env=environment, capture_output=True)


def compare_files(one, two):
    """The files of folder ONE that differ from TWO's, dates masked."""
    names = sorted(set(os.listdir(one)) | set(os.listdir(two)))
    return [name for name in names
            if not (os.path.isfile(os.path.join(one, name)) and os.path.isfile(os.path.join(two, name)))
            or masked(read(os.path.join(one, name))) != masked(read(os.path.join(two, name)))]


def check_book(quirn, raw, name, tools):
    """Returns (problems, report lines) for one book."""
    problems, report = [], []
    work = tempfile.mkdtemp(prefix='quirn-one-command-')
    try:
        reading = ['--utf8'] if raw.endswith('.utf8.txt') else []
        run = quirn_run(quirn, ['--import'] + reading + [raw, 'book.etx'], work)
        if run.returncode != 0:
            return ['import: status %d: %s' % (run.returncode, run.stderr.decode('latin-1')[-500:])], report
        for fmt, output in (('--epub', 'book.epub'), ('--palm', 'book.pml'), ('--latex', 'book.tex'),
                            ('--html', 'book')):
            for way in ('one', 'two'):
                os.mkdir(os.path.join(work, way))
            one = quirn_run(quirn, ['--import'] + reading + [fmt, raw, os.path.join('one', output)], work)
            two = quirn_run(quirn, [fmt, 'book.etx', os.path.join('two', output)], work)
            if one.returncode != 0 or two.returncode != 0:
                problems.append('%s: status %d in one command, %d in two: %s' % (
                    fmt, one.returncode, two.returncode, one.stderr.decode('latin-1')[-500:]))
            else:
                differing = compare_files(os.path.join(work, 'one'), os.path.join(work, 'two'))
                if differing:
                    problems.append('%s: one command and two differ in %s' % (fmt, ', '.join(differing[:5])))
            if fmt == '--epub' and 'epubcheck' in tools and one.returncode == 0:
                failed, errors, _ = check_books.epubcheck(tools['epubcheck'], os.path.join(work, 'one', output))
                if failed:
                    problems.append('epubcheck: ' + '; '.join(errors[:5]))
            if fmt == '--html' and 'onsgmls' in tools and one.returncode == 0:
                folder = os.path.join(work, 'one')
                messages = []
                for page in sorted(os.listdir(folder)):
                    if page.endswith('.html'):
                        messages += validate_html.validate(os.path.join(folder, page))
                messages += validate_html.check_links(folder)
                if messages:
                    problems.append('HTML: %d messages, the first: %s' % (len(messages), messages[0]))
            for way in ('one', 'two'):
                shutil.rmtree(os.path.join(work, way))

        if 'pdflatex' in tools:
            run = quirn_run(quirn, ['--import'] + reading + ['--pdf', raw, 'book.pdf'], work)
            if run.returncode != 0 or not os.path.exists(os.path.join(work, 'book.pdf')):
                problems.append('--pdf: status %d: %s' % (run.returncode, run.stderr.decode('latin-1')[-800:]))
            elif 'pdftotext' in tools:
                text = subprocess.run(['pdftotext', os.path.join(work, 'book.pdf'), '-'],
                                      capture_output=True).stdout.decode('utf-8', 'replace')
                shown = words(text)
                truth = os.path.join(os.path.dirname(os.path.dirname(raw)), 'truth', name + '.json')
                headings = json.load(open(truth, encoding='utf-8'))['headings'] if os.path.exists(truth) else []
                missed = [h for h in headings if words(h['name'] or h['number']) not in shown]
                report.append('%d of %d headings in the PDF' % (len(headings) - len(missed), len(headings)))
                for heading in missed[:8]:
                    report.append('  missing: line %d %s %s' % (heading['line'], heading['number'], heading['name']))
                if len(missed) > 8:
                    report.append('  and %d more' % (len(missed) - 8))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return problems, report


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    quirn = os.path.abspath(sys.argv[1])
    raw_dir = os.path.join(os.path.abspath(sys.argv[2]), '..', 'shared', 'corpus', 'raw')
    if not os.path.isdir(raw_dir):
        print('SKIPPED: the corpus is not at %s; no book was converted in one command.' % raw_dir)
        return SKIP
    tools = {}
    command = check_books.epubcheck_command()
    if command is not None:
        tools['epubcheck'] = command
    if shutil.which('onsgmls') is not None and all(os.path.exists(c) for c in validate_html.CATALOGS):
        tools['onsgmls'] = True
    for tool in ('pdflatex', 'pdftotext'):
        if shutil.which(tool) is not None:
            tools[tool] = True
    for tool in ('epubcheck', 'onsgmls', 'pdflatex', 'pdftotext'):
        if tool not in tools:
            print('SKIPPED in part: %s is not installed; its check was not run.' % tool)

    files = sorted(os.listdir(raw_dir))
    books = []
    for file in files:
        if file.endswith('.utf8.txt'):
            books.append((file[:-len('.utf8.txt')], file))
        elif file.endswith('.txt') and file[:-len('.txt')] + '.utf8.txt' not in files:
            books.append((file[:-len('.txt')], file))

    failed = 0
    workers = max(1, min(2, os.cpu_count() or 1))
    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        results = pool.map(lambda book: check_book(quirn, os.path.join(raw_dir, book[1]), book[0], tools), books)
        for (name, _), (problems, report) in zip(books, results):
            print('%s %s%s' % ('FAIL' if problems else 'ok  ', name, (': ' + report[0]) if report else ''))
            for line in problems + report[1:]:
                print('    ' + line)
            failed += bool(problems)
    if failed:
        print('FAILED: %d of %d books' % (failed, len(books)))
        return 1
    print('PASSED: all %d books convert in one command as in two' % len(books))
    return 0


if __name__ == '__main__':
    sys.exit(main())
