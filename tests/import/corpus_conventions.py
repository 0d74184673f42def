#!/usr/bin/env python3
"""Imports every downloaded book of the corpus, converts the laid-out text
to EPUB and measures its notes, italics and words against the editor's
findings.

usage: corpus_conventions.py QUIRN RAW_DIR

RAW_DIR holds the books as downloaded; the editor's findings for each are
TRUTH_DIR/NAME.json, TRUTH_DIR being RAW_DIR's sibling "truth". A book that
came in UTF-8 (NAME.utf8.txt) is imported with --utf8, in place of the
NAME.txt made from it. For each book:

  * each footnote of the editor's list is one note of the EPUB holding the
    start of its text;
  * no note of the EPUB is empty or a bare number, letter or asterisk, and
    none is an illustration, music, a sidenote or a transcriber's note;
  * the share of the body text in italics is near the share that the
    book's own pairs of underscores mark within their paragraphs;
  * every word of the download is in the laid-out text (the title's and
    author's words may stand once for their repeats).

Prints a table, one row per book. Exits 77 (skipped) when RAW_DIR is absent,
and also, after the table, when the quirn given does not yet read the
escape declaration that the import writes (its EPUB then shows the escapes
as they stand, and the measures would say nothing of the import).
"""

import collections
import html
import json
import os
import re
import subprocess
import sys
import tempfile
import unicodedata
import zipfile

DECLARATION = b'<><><>Special:Text escapes<><><>'
START = re.compile(r'^\*\*\* ?START OF', re.I)
END = re.compile(r'^(\*\*\* ?END OF|End of (the )?Project Gutenberg)', re.I)
ASIDE = re.compile(r'<aside[^>]*epub:type="footnote"[^>]*>(.*?)</aside>', re.S)
BODY = re.compile(r'<body[^>]*>(.*)</body>', re.S)
TAG = re.compile(r'<[^>]+>')
PRE = re.compile(r'<pre[^>]*>(.*?)</pre>', re.S)
ITALIC = re.compile(r'<i>(.*?)</i>', re.S)
NOTE_NUMBER = re.compile(r'^\s*<p>\s*<a [^>]*>[^<]*</a>\s*', re.S)
BARE = re.compile(r'^[0-9A-Za-z*+]{0,3}\.?$')
NOT_NOTES = ('illustration', 'music', 'sidenote', "transcriber's note", 'transcriber\u2019s note')
MARK = re.compile(r'\[footnote[^:\]]{0,12}:?|\[[0-9A-Za-z*]{1,3}\]', re.I)
NOTE_OPENING = re.compile(r'^\s*(\[footnote[^:\]]*:?|\[[0-9A-Za-z*]{1,3}\]|[*+]{1,3})\s*', re.I)
# The italic share may differ this much (percentage points), or this part of
# itself, from what the underscores mark.
ITALIC_POINTS = 3.0
ITALIC_PART = 0.25
NOTE_WORDS = 5


def words_of(text):
    """Lower-case ASCII words, accents dropped, as both sides can spell them:
    any other character parts words."""
    flat = ''.join(c if c < '\x80' else ' ' if unicodedata.category(c) != 'Mn' else ''
                   for c in unicodedata.normalize('NFKD', text))
    return re.findall(r'[a-z0-9]+', flat.lower())


def raw_lines(path, utf8):
    data = open(path, 'rb').read()
    if utf8 and data.startswith(b'\xef\xbb\xbf'):
        data = data[3:]
    text = data.decode('utf-8' if utf8 else 'latin-1', errors='replace')
    return text.replace('\r', '').split('\n')


def body_range(lines):
    begin, end = 0, len(lines)
    for i, line in enumerate(lines):
        if START.match(line) and begin == 0:
            begin = i + 1
        elif END.match(line) and i > begin:
            end = i
            break
    return begin, end


def italic_marks(text):
    """The underscores that pair within TEXT, one paragraph (as the import
    reads them)."""
    marks, pending = set(), None
    for i, c in enumerate(text):
        if c != '_':
            continue
        before = text[i - 1] if i > 0 else ' '
        after = text[i + 1] if i + 1 < len(text) else ' '
        if before.isalnum() and after.isalnum() or after in '{_' or before == '_':
            continue
        if pending is not None and not before.isspace():
            marks.update((pending, i))
            pending = None
        elif not after.isspace():
            pending = i
    return sorted(marks)


def raw_italic_share(lines):
    italic = total = 0
    paragraph = []
    for line in lines + ['']:
        if line.strip():
            paragraph.append(line)
            continue
        if paragraph:
            text = '\n'.join(paragraph)
            marks = italic_marks(text)
            for a, b in zip(marks[0::2], marks[1::2]):
                italic += sum(1 for c in text[a + 1:b] if not c.isspace())
            total += sum(1 for c in text if not c.isspace() and c != '_')
            paragraph = []
    return 100.0 * italic / total if total else 0.0


def visible(fragment):
    return html.unescape(TAG.sub('', fragment))


def epub_measures(path):
    notes, italic, total = [], 0, 0
    with zipfile.ZipFile(path) as epub:
        for name in epub.namelist():
            if not name.endswith('.xhtml') or name.endswith('nav.xhtml'):
                continue
            text = epub.read(name).decode('utf-8')
            asides = ASIDE.findall(text)
            if asides:
                notes += [visible(NOTE_NUMBER.sub('', a)).strip() for a in asides]
                continue
            body = BODY.search(text)
            if not body:
                continue
            body = body.group(1)
            total += sum(1 for c in visible(body) if not c.isspace())
            italic += sum(sum(1 for c in visible(i) if not c.isspace()) for i in ITALIC.findall(body))
            # Tables show their underscores as written: what they mark
            # counts, and no italics run on from them.
            for table in PRE.findall(body):
                table = visible(table)
                marks = italic_marks(table)
                for a, b in zip(marks[0::2], marks[1::2]):
                    italic += sum(1 for c in table[a + 1:b] if not c.isspace())
    return notes, (100.0 * italic / total if total else 0.0)


def escapes_honoured(quirn, work):
    """Whether QUIRN reads an escaped bracket as text."""
    probe = os.path.join(work, 'probe.etx')
    with open(probe, 'wb') as f:
        f.write(b'<>' * 34 + b'\n' + DECLARATION + b'\n\nA word \\[not a note\\] here.\n')
    out = os.path.join(work, 'probe.epub')
    if subprocess.run([quirn, '--epub', probe, out], capture_output=True).returncode != 0:
        return False
    notes, _ = epub_measures(out)
    return not notes


def measure(quirn, raw, name, utf8, truth, work):
    etx = os.path.join(work, name + '.etx')
    epub = os.path.join(work, name + '.epub')
    row = {'book': name}
    command = [quirn, '--import'] + (['--utf8'] if utf8 else []) + [raw, etx]
    if subprocess.run(command, capture_output=True).returncode != 0:
        row['error'] = 'import failed'
        return row
    if subprocess.run([quirn, '--epub', etx, epub], capture_output=True).returncode != 0:
        row['error'] = 'EPUB failed'
        return row
    lines = raw_lines(raw, utf8)
    begin, end = body_range(lines)
    notes, share = epub_measures(epub)
    note_words = [' '.join(words_of(n)) for n in notes]

    # The editor's footnotes, each found by the first words of its text.
    # A line of the list without a word ("*  *  *  *") holds no note.
    wanted = [line for line in truth.get('footnotes', {}).get('notes', []) or []
              if 0 < line <= len(lines) and words_of(NOTE_OPENING.sub('', lines[line - 1]))]
    found = 0
    for line in wanted:
        key = ' '.join(words_of(NOTE_OPENING.sub('', lines[line - 1]))[:NOTE_WORDS])
        if sum(1 for n in note_words if key in n) >= 1:
            found += 1
        elif os.environ.get('QUIRN_SHOW_LOST'):
            print(name, 'note not found:', line, lines[line - 1])
    row['truth notes'] = len(wanted)
    row['found'] = found
    row['EPUB notes'] = len(notes)
    row['bare'] = sum(1 for n in notes if BARE.match(n))
    row['not notes'] = sum(1 for n in notes if n.lower().lstrip('[').startswith(NOT_NOTES))

    row['italic raw %'] = raw_italic_share(lines[begin:end])
    row['italic EPUB %'] = share

    # Every word of the download, but for the repeats of the title and author.
    # The marks of the notes moved go, and so do words that a character
    # beyond ISO 8859-1 is part of (the import spells those its own way).
    kept = collections.Counter(words_of(open(etx, 'rb').read().decode('latin-1')))
    header = ' '.join(l for l in lines[:begin] if l.startswith(('Title:', 'Author:')))
    allowed = set(words_of(header)) | {'title', 'author', 'by', 'par', 'and'}
    downloaded = ' '.join(w for w in MARK.sub(' ', '\n'.join(lines)).split() if max(w) <= '\xff')
    counts = collections.Counter(words_of(downloaded))
    missing = 0
    for word, count in counts.items():
        if kept[word] < count and word not in allowed:
            missing += count - kept[word]
    row['lost words'] = missing
    if os.environ.get('QUIRN_SHOW_LOST'):
        lost = [w for w, c in counts.items() if kept[w] < c and w not in allowed]
        print(name, 'lost:', ' '.join(lost[:40]))
    return row


def verdict(row):
    if 'error' in row:
        return row['error']
    faults = []
    if row['found'] < row['truth notes']:
        faults.append('notes missing')
    if row['bare']:
        faults.append('bare notes')
    if row['not notes']:
        faults.append('illustrations as notes')
    expected, actual = row['italic raw %'], row['italic EPUB %']
    if abs(actual - expected) > max(ITALIC_POINTS, ITALIC_PART * expected):
        faults.append('italics off')
    if row['lost words']:
        faults.append('words lost')
    return ', '.join(faults) or 'ok'


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    quirn, raw_dir = sys.argv[1], sys.argv[2]
    truth_dir = os.path.join(os.path.dirname(os.path.abspath(raw_dir)), 'truth')
    if not os.path.isdir(raw_dir) or not os.path.isdir(truth_dir):
        print('SKIPPED: the corpus (%s and truth/ beside it) is not present.' % raw_dir)
        return 77
    books = {}
    for entry in sorted(os.listdir(raw_dir)):
        if entry.endswith('.utf8.txt'):
            books[entry[:-len('.utf8.txt')]] = (entry, True)
        elif entry.endswith('.txt') and entry[:-len('.txt')] not in books:
            books[entry[:-len('.txt')]] = (entry, False)
    rows = []
    with tempfile.TemporaryDirectory() as work:
        honoured = escapes_honoured(quirn, work)
        for name, (entry, utf8) in sorted(books.items()):
            truth_path = os.path.join(truth_dir, name + '.json')
            truth = json.load(open(truth_path, encoding='utf-8')) if os.path.exists(truth_path) else {}
            rows.append(measure(quirn, os.path.join(raw_dir, entry), name, utf8, truth, work))
    head = '%-28s %6s %6s %6s %5s %6s %8s %8s %6s  %s'
    print(head % ('book', 'truth', 'found', 'EPUB', 'bare', 'illus', 'ital raw', 'ital out', 'lost', 'verdict'))
    failed = 0
    for row in rows:
        v = verdict(row)
        failed += v != 'ok'
        if 'error' in row:
            print('%-28s %s' % (row['book'], v))
            continue
        print('%-28s %6d %6d %6d %5d %6d %7.1f%% %7.1f%% %6d  %s' %
              (row['book'], row['truth notes'], row['found'], row['EPUB notes'], row['bare'], row['not notes'],
               row['italic raw %'], row['italic EPUB %'], row['lost words'], v))
    print('%d of %d books as they should be.' % (len(rows) - failed, len(rows)))
    if not honoured:
        print('SKIPPED: this quirn does not read the escape declaration yet, so its EPUBs show the escapes '
              'as written; the measures above say nothing of the import.')
        return 77
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
