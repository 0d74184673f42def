#!/usr/bin/env python3
"""Runs quirn --pdf as a user would, and as a hostile text would have it.

usage: check_pdf.py QUIRN SOURCE_DIR

Each run gets a fresh TMPDIR, which must be empty again afterwards (the
private folder pdflatex ran in is gone), and a fresh working folder, which
must hold nothing but the input and, where the run succeeded, the PDF (no
temporary file beside it).

  * the sample book typesets, pdflatex having run as often as its contents
    need: pdftotext shows the title, and each chapter's name twice (in the
    contents and over the chapter);
  * a text that reads /etc/passwd with \\input, or with \\openin and \\read
    (which fail without an error), writes outside the folder with \\openout,
    or runs a program with \\write18: nothing outside the folder is read or
    written and nothing runs; the \\input and \\openout stop pdflatex with
    its error and the input line it came from, status 2, no PDF;
  * a \\loop that never ends is stopped at the time limit (2 seconds here,
    set by QUIRN_PDF_TIME_LIMIT), status 2 with the message, no PDF;
  * a termination signal while pdflatex runs removes the folder too;
  * an error in the LaTeX names the input line; the PDF's folder missing
    leaves nothing behind.

Exits 77 (skipped) when pdflatex or pdftotext is not installed.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
SEPARATOR = '<>' * 34

failures = []


def fail(what):
    failures.append(what)
    print('FAIL: ' + what)


def book(body_lines):
    """A small book with one chapter holding BODY_LINES."""
    lines = [SEPARATOR, '', ' ' * 30 + 'A Test', ' ' * 30 + '======', '',
             ' ' * 27 + 'I', ' ' * 26 + '---', '',
             'Some text of the first chapter.', '']
    lines += body_lines
    lines += ['', 'More text.', '', SEPARATOR]
    return '\n'.join(lines) + '\n'


def special(latex):
    return '<><><>Special:LaTeX ' + latex + '<><><>'


class Run:
    def __init__(self, quirn, text, args, env=None, signal_after=None):
        self.work = tempfile.mkdtemp(prefix='quirn-pdf-test-')
        self.tmp = tempfile.mkdtemp(prefix='quirn-pdf-tmp-')
        with open(os.path.join(self.work, 'book.etx'), 'w', encoding='latin-1') as f:
            f.write(text)
        environment = dict(os.environ, TMPDIR=self.tmp)
        environment.update(env or {})
        started = time.monotonic()
        process = subprocess.Popen([quirn] + args, cwd=self.work, env=environment,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if signal_after is not None:
            time.sleep(signal_after)
            process.send_signal(signal.SIGTERM)
        out, err = process.communicate(timeout=600)
        self.seconds = time.monotonic() - started
        self.status = process.returncode
        self.stderr = err.decode('latin-1')
        self.left_in_tmp = os.listdir(self.tmp)
        self.files = sorted(os.listdir(self.work))

    def path(self, name):
        return os.path.join(self.work, name)

    def close(self):
        shutil.rmtree(self.work, ignore_errors=True)
        shutil.rmtree(self.tmp, ignore_errors=True)

    def check_clean(self, label, pdf_expected):
        if self.left_in_tmp:
            fail('%s: left in TMPDIR: %s' % (label, self.left_in_tmp))
        expected = ['book.etx', 'book.pdf'] if pdf_expected else ['book.etx']
        if self.files != expected:
            fail('%s: the working folder holds %s, not %s' % (label, self.files, expected))


def pdf_text(path):
    """The PDF's words, one space between each: a heading may wrap."""
    text = subprocess.run(['pdftotext', path, '-'], capture_output=True).stdout.decode('utf-8', 'replace')
    return ' '.join(text.split())


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    quirn, source_dir = os.path.abspath(sys.argv[1]), sys.argv[2]
    for tool in ('pdflatex', 'pdftotext'):
        if shutil.which(tool) is None:
            print('SKIPPED: %s is not installed; quirn --pdf was not run.' % tool)
            return SKIP

    # The sample book, its contents filled in by a second run.
    with open(os.path.join(source_dir, 'examples', 'sample.etx'), encoding='latin-1') as f:
        sample = f.read()
    run = Run(quirn, sample, ['--pdf', 'book.etx', 'book.pdf'])
    if run.status != 0:
        fail('sample: status %d: %s' % (run.status, run.stderr))
    else:
        text = pdf_text(run.path('book.pdf'))
        for name in ('The Fox and the Grapes', 'The Town Mouse and the Country Mouse'):
            if text.count(name) < 2:
                fail('sample: "%s" is not both in the contents and over its chapter' % name)
        if 'THREE FABLES' not in text:
            fail('sample: no title in the PDF')
    run.check_clean('sample', run.status == 0)
    run.close()

    # Reading outside the folder: \input stops pdflatex, \openin reads nothing.
    run = Run(quirn, book([special(r'\input{/etc/passwd}')]), ['--pdf', 'book.etx', 'book.pdf'])
    if run.status != 2 or '11: pdflatex: ! ' not in run.stderr or 'no PDF written' not in run.stderr:
        fail('\\input: status %d, messages: %s' % (run.status, run.stderr))
    if 'root:' in run.stderr:
        fail('\\input: /etc/passwd was read')
    run.check_clean('\\input', False)
    run.close()

    probe = special(r'\newread\probe\openin\probe=/etc/passwd '
                    r'\ifeof\probe NOTHING-READ\else\read\probe to\line SOMETHING-READ\fi')
    run = Run(quirn, book([probe]), ['--pdf', 'book.etx', 'book.pdf'])
    text = pdf_text(run.path('book.pdf')) if run.status == 0 else ''
    if run.status != 0 or 'NOTHING-READ' not in text or 'SOMETHING-READ' in text:
        fail('\\openin: status %d, text read or not typeset: %s' % (run.status, run.stderr))
    run.check_clean('\\openin', True)
    run.close()

    # Writing outside the folder.
    outside = tempfile.mkdtemp(prefix='quirn-pdf-outside-')
    target = os.path.join(outside, 'written.tex')
    run = Run(quirn, book([special(r'\immediate\openout15=' + target + r' \immediate\write15{x}\immediate\closeout15')]),
              ['--pdf', 'book.etx', 'book.pdf'])
    if os.path.exists(target):
        fail('\\openout: a file outside the folder was written')
    if run.status != 2 or "11: pdflatex: ! I can't write on file" not in run.stderr:
        fail('\\openout: status %d, messages: %s' % (run.status, run.stderr))
    run.check_clean('\\openout', False)
    run.close()

    # Running a program.
    marker = os.path.join(outside, 'ran')
    run = Run(quirn, book([special(r'\immediate\write18{touch ' + marker + '}')]), ['--pdf', 'book.etx', 'book.pdf'])
    if os.path.exists(marker):
        fail('\\write18: a program was run')
    if run.status != 0:
        fail('\\write18: status %d: %s' % (run.status, run.stderr))
    run.check_clean('\\write18', run.status == 0)
    run.close()
    shutil.rmtree(outside, ignore_errors=True)

    # A loop that never ends meets the time limit.
    run = Run(quirn, book([special(r'\loop\iftrue\repeat')]), ['--pdf', 'book.etx', 'book.pdf'],
              env={'QUIRN_PDF_TIME_LIMIT': '2'})
    if run.status != 2 or 'pdflatex did not finish within 2 seconds and was stopped; no PDF written.' not in run.stderr:
        fail('\\loop: status %d, messages: %s' % (run.status, run.stderr))
    if run.seconds > 30:
        fail('\\loop: the run took %.0f seconds' % run.seconds)
    run.check_clean('\\loop', False)
    run.close()

    # Terminated while pdflatex runs: the folder goes all the same.
    run = Run(quirn, book([special(r'\loop\iftrue\repeat')]), ['--pdf', 'book.etx', 'book.pdf'],
              env={'QUIRN_PDF_TIME_LIMIT': '60'}, signal_after=2)
    if run.status != -signal.SIGTERM:
        fail('terminated: status %d, not ended by the signal' % run.status)
    if run.seconds > 30:
        fail('terminated: the run took %.0f seconds' % run.seconds)
    run.check_clean('terminated', False)
    run.close()

    # An error in the LaTeX, by LaTeX line and input line.
    run = Run(quirn, book([special(r'\undefinedcommand')]), ['--pdf', 'book.etx', 'book.pdf'])
    if run.status != 2 or '11: pdflatex: ! Undefined control sequence.' not in run.stderr or \
            'pdflatex: l.' not in run.stderr:
        fail('undefined command: status %d, messages: %s' % (run.status, run.stderr))
    run.check_clean('undefined command', False)
    run.close()

    # No folder for the PDF.
    run = Run(quirn, book([]), ['--pdf', 'book.etx', 'missing/book.pdf'])
    if run.status != 2 or 'Cannot open output file "missing/book.pdf".' not in run.stderr:
        fail('missing folder: status %d, messages: %s' % (run.status, run.stderr))
    run.check_clean('missing folder', False)
    run.close()

    if failures:
        print('%d of the checks failed.' % len(failures))
        return 1
    print('Every --pdf check passed.')
    return 0


if __name__ == '__main__':
    sys.exit(main())
