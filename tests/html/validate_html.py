#!/usr/bin/env python3
"""Checks HTML document sets written by quirn against the HTML 3.2 DTD.

usage: validate_html.py QUIRN SOURCE_DIR

Writes the document set (also into a folder of its own, and the single-file
form) of examples/sample.etx and of every book of the corpus (../shared/corpus
beside the source folder, where it exists), and takes the expected files of
every html- and contain- end-to-end case, then:

  * runs onsgmls on each HTML file. quirn's markup deliberately goes beyond
    strict HTML 3.2 in a known number of ways (the style sheet and class,
    style=, target, span, font face, align="justify", percentage widths,
    cols, a rule inside a chapter heading, the shaded passage table); each of
    those errors is accepted only on the line that carries that markup.
    Every other message is a defect.
  * checks that every href and src of a set names a file of the set, beside
    the page that names it, and, with a fragment, an anchor in that file.

Exits 77 (skipped) when onsgmls or the HTML 3.2 DTD is not installed.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

DTD_DIR = '/usr/share/sgml/html/dtd'
CATALOGS = [os.path.join(DTD_DIR, 'catalog'), '/usr/share/sgml/html/entities/catalog']
DECLARATION = os.path.join(DTD_DIR, 'html-3.2.decl')

PASSAGE = '<table bgcolor="#FFA0A0">'
CHAPTER_RULE = '<hr width="25%" size=2 noshade>'


def inside_chapter_heading(lines, index):
    for line in reversed(lines[:index]):
        if line.startswith('<h1 align=center style=') or line.startswith('<h2 align=center style='):
            return True
        if line.startswith('</h') or line.startswith('<h'):
            return False
    return False


def paragraph_holds_passage(lines, index):
    for line in reversed(lines[:index]):
        if PASSAGE in line:
            return True
        if line.startswith('<p align='):
            return False
    return False


def contains(markup):
    return lambda lines, index: markup in lines[index]


# (message, test of the line the message points at)
KNOWN = [
    ('there is no attribute "TYPE"', contains('<style type="text/css">')),
    ('there is no attribute "CLASS"', contains('class="bodycopy"')),
    ('there is no attribute "STYLE"', contains(' style="')),
    ('there is no attribute "TARGET"', contains(' target="')),
    ('there is no attribute "COLS"', contains(' cols=3 ')),
    ('there is no attribute "FACE"', contains('<font face="Helvetica, Arial">')),
    ('element "SPAN" undefined', contains('<span style="background-color: #FFFFA0">')),
    ('value of attribute "ALIGN" cannot be "JUSTIFY"; must be one of "LEFT", "CENTER", "RIGHT"',
     contains('<p align="justify">')),
    ('character "%" is not allowed in the value of attribute "WIDTH"',
     lambda lines, index: re.search(r'width="\d+%"', lines[index]) is not None),
    ('document type does not allow element "HR" here',
     lambda lines, index: lines[index] == CHAPTER_RULE and inside_chapter_heading(lines, index)),
    ('there is no attribute "BGCOLOR"', contains(PASSAGE)),
    ('document type does not allow element "TABLE" here', contains(PASSAGE)),
    ('end tag for element "P" which is not open',
     lambda lines, index: lines[index] == '</p>' and paragraph_holds_passage(lines, index)),
]

MESSAGE = re.compile(r'^onsgmls:(?P<file>[^:]*):(?P<line>\d+):(?P<column>\d+):(?P<kind>[A-Z]):\s*(?P<text>.*)$')


def validate(path):
    """Returns the unexpected messages for one file."""
    env = dict(os.environ, SP_CHARSET_FIXED='1', SP_ENCODING='ISO-8859-1')
    command = ['onsgmls', '-s', '-E0']
    for catalog in CATALOGS:
        command += ['-c', catalog]
    command += [DECLARATION, os.path.basename(path)]
    result = subprocess.run(command, cwd=os.path.dirname(path), env=env, capture_output=True)
    with open(path, encoding='latin-1') as f:
        lines = f.read().split('\n')
    unexpected = []
    for message in result.stderr.decode('latin-1').splitlines():
        match = MESSAGE.match(message)
        if match:
            index = int(match.group('line')) - 1
            if any(match.group('text') == text and 0 <= index < len(lines) and test(lines, index)
                   for text, test in KNOWN):
                continue
            where = lines[index] if 0 <= index < len(lines) else ''
            unexpected.append('%s\n      line: %s' % (message, where))
        else:
            unexpected.append(message)
    return unexpected


def check_links(directory):
    """Returns the broken links of the document set in DIRECTORY."""
    broken = []
    anchors = {}

    def anchors_of(name):
        if name not in anchors:
            with open(os.path.join(directory, name), encoding='latin-1') as f:
                anchors[name] = set(re.findall(r'<a name="([^"]*)">', f.read()))
        return anchors[name]

    for name in sorted(os.listdir(directory)):
        if not name.endswith('.html'):
            continue
        with open(os.path.join(directory, name), encoding='latin-1') as f:
            text = f.read()
        for target in re.findall(r'\b(?:href|src)="([^"]*)"', text):
            file_part, _, fragment = target.partition('#')
            file_part = file_part or name
            if not os.path.isfile(os.path.join(directory, file_part)):
                broken.append('%s: %s: no such file' % (name, target))
            elif fragment and fragment not in anchors_of(file_part):
                broken.append('%s: %s: no such anchor' % (name, target))
    return broken


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    quirn, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    if shutil.which('onsgmls') is None:
        print('SKIPPED: onsgmls (from opensp) is not installed; HTML 3.2 validation not run.')
        return 77
    missing = [f for f in CATALOGS + [DECLARATION] if not os.path.isfile(f)]
    if missing:
        print('SKIPPED: the HTML 3.2 DTD (sgml-data) is not installed: %s missing.' % ', '.join(missing))
        return 77

    sets = []
    work = tempfile.mkdtemp(prefix='quirn-validate-')
    try:
        sample = os.path.join(source, 'examples', 'sample.etx')
        for mode, extra, output in (('set', [], 'sample'), ('set in a folder', [], 'site/sample'),
                                    ('single', ['--single-file'], 'sample')):
            directory = os.path.join(work, mode.replace(' ', '-'))
            os.makedirs(os.path.join(directory, os.path.dirname(output)))
            run = subprocess.run([quirn, '--html'] + extra + [sample, output], cwd=directory,
                                 capture_output=True)
            if run.returncode != 0:
                print('quirn failed on %s (%s): status %d\n%s' % (sample, mode, run.returncode,
                                                                   run.stderr.decode('latin-1')))
                return 1
            sets.append(('sample (%s)' % mode, directory))
        # The books of the corpus, as sets and single files: real texts with
        # unbalanced brackets and underscores.
        corpus = os.path.join(os.path.dirname(source), 'shared', 'corpus')
        books = sorted(f for f in os.listdir(corpus) if f.endswith('.etx')) if os.path.isdir(corpus) else []
        if not books:
            print('note: the corpus folder %s is absent; its books are not checked.' % corpus)
        for book in books:
            for mode, extra in (('set', []), ('single', ['--single-file'])):
                directory = os.path.join(work, 'corpus', book[:-4], mode)
                os.makedirs(directory)
                run = subprocess.run([quirn, '--html'] + extra + [os.path.join(corpus, book), 'book'],
                                     cwd=directory, capture_output=True)
                if run.returncode != 0:
                    print('quirn failed on %s (%s): status %d' % (book, mode, run.returncode))
                    return 1
                sets.append(('%s (%s)' % (book, mode), directory))
        cases = os.path.join(source, 'tests', 'e2e', 'cases')
        for case in sorted(os.listdir(cases)):
            files = os.path.join(cases, case, 'expected', 'files')
            if (case.startswith('html-') or case in ('contain-html', 'contain-single')) and os.path.isdir(files):
                sets.append((case, files))

        failures = 0
        checked = 0
        for label, root in sets:
            # A set may lie in a folder below where it was written.
            for directory, _, names in sorted(os.walk(root)):
                pages = sorted(name for name in names if name.endswith('.html'))
                where = os.path.relpath(directory, root)
                where = label if where == '.' else '%s, %s' % (label, where)
                for name in pages:
                    checked += 1
                    for problem in validate(os.path.join(directory, name)):
                        print('%s: %s' % (where, problem))
                        failures += 1
                if pages:
                    for problem in check_links(directory):
                        print('%s: broken link: %s' % (where, problem))
                        failures += 1
        print('%d HTML files in %d document sets checked, %d problems.' % (checked, len(sets), failures))
        return 1 if failures else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main())
