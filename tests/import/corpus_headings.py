#!/usr/bin/env python3
"""Imports every downloaded book of the corpus and measures the structure
found against what a careful editor lists for it (truth/NAME.json).

usage: corpus_headings.py QUIRN RAW_DIR [--quiet]

For each book of RAW_DIR (NAME.utf8.txt with --utf8 where it exists, else
NAME.txt), quirn --import lays it out; the headings of the laid-out text
(the centred lines over and under each rule of "-") are compared with the
truth's headings, number and name matched loosely (case, punctuation and
spacing aside):

  * recall: truth headings found with their number and name;
  * precision: headings found that are in the truth;
  * verse: blocks of the download shaped as verse (two or more lines, all
    short beside the book's prose) whose lines are not, one after the other,
    lines of the laid-out text: joined, re-wrapped or torn apart;
  * words: words of the download missing from the laid-out text.

Prints the table and fails below the targets. Exits 77 (skipped) when
RAW_DIR or its truth folder is absent.
"""

import collections
import json
import os
import re
import subprocess
import sys
import tempfile
import unicodedata

# A rule of "-" the body parser reads as a chapter's (an indent of one is a
# ragged line, of four a quotation).
CHAPTER_RULE = re.compile(r'^(?: {2,3}| {5,})-{3,}$')
# Both meet the aim of 95 %.
RECALL_TARGET = 0.95
PRECISION_TARGET = 0.95


def key(text):
    """Lower-case letters and digits: two spellings compare equal."""
    return ''.join(c for c in base_letters(text).lower() if c.isalnum())


def words(text):
    return [w.lower() for w in re.findall(r'[^\W_]+', text)]


def base_letters(text):
    return ''.join(c for c in unicodedata.normalize('NFKD', text) if not unicodedata.combining(c))


def read(path, utf8):
    with open(path, 'rb') as f:
        data = f.read()
    text = data.decode('utf-8-sig' if utf8 else 'latin-1', errors='replace')
    return text.replace('\r', '').split('\n')


def found_headings(lines):
    """(number, name) of every rule of "-" in the laid-out text."""
    headings = []
    for i, line in enumerate(lines):
        if not CHAPTER_RULE.match(line):
            continue
        number, j = [], i - 1
        while j >= 0 and lines[j].strip() and lines[j].startswith(' '):
            number.insert(0, lines[j].strip())
            j -= 1
        name, j = [], i + 1
        while j < len(lines) and lines[j].strip() and lines[j].startswith(' '):
            name.append(lines[j].strip())
            j += 1
        headings.append((' '.join(number), ' '.join(name)))
    return headings


def book_width(blocks):
    widths = sorted(max(len(l.rstrip()) for l in b) for b in blocks
                    if len(b) >= 3 and not any(l.startswith('  ') for l in b))
    return widths[len(widths) // 2] if widths else 72


def verse_blocks(body):
    """Blocks of two or more lines whose lines all stop well short of the
    book's prose width: verse, lists, addresses, set line for line."""
    blocks, current = [], []
    for line in body + ['']:
        if line.strip():
            current.append(line)
        elif current:
            blocks.append(current)
            current = []
    width = book_width(blocks)
    verse = []
    for b in blocks:
        lengths = [len(l.rstrip()) for l in b]
        # Captions in brackets, tables (inner gaps), rows of ornaments and
        # centred title lines are no verse.
        if b[0].strip().startswith('[') or any(re.search(r'\S   +\S', l) for l in b):
            continue
        if any(not re.search(r'\w', l) for l in b) or all(len(l) - len(l.lstrip()) >= 10 for l in b):
            continue
        if len(b) < 2 or max(lengths) > 60 or not all(len(l.strip()) >= 8 for l in b):
            continue
        # Short beside the prose, or set as verse however wide the book:
        # indents that change, every line opening with a capital.
        indents = set(len(l) - len(l.lstrip()) for l in b)
        capitals = all(l.strip()[0].isupper() for l in b)
        if max(lengths) <= width * 3 // 4 or len(indents) > 1 or (capitals and len(b) >= 3):
            verse.append(b)
    return verse


def without_notes(line):
    """A laid-out line without the notes the import moved into it."""
    return re.sub(r'(?<!\\)\[(?:\\.|[^\]\\])*\]', '', line)


def without_marks(line):
    """A downloaded line without the marks ("[1]", "[A]") of its notes."""
    return re.sub(r'\[(?:\d{1,3}|[A-Za-z]|\*)\]', '', line)


def line_places(laid):
    """The indices of the laid-out lines, by their letters and digits."""
    places = collections.defaultdict(list)
    for i, line in enumerate(laid):
        places[key(without_notes(line))].append(i)
    return places


def kept_whole(block, laid, places):
    """Whether the lines of BLOCK stand in LAID line for line, one after
    the other: not joined, re-wrapped or torn apart by blank lines."""
    keys = [key(without_marks(l)) for l in block if key(without_marks(l))]
    if not keys:
        return True
    for first in places.get(keys[0], []):
        if all(first + k < len(laid) and key(without_notes(laid[first + k])) == keys[k] for k in range(len(keys))):
            return True
    return False


def body_range(lines):
    start, end = 0, len(lines)
    for i, line in enumerate(lines):
        if line.startswith('*** START OF') or line.startswith('***START OF'):
            start = i + 1
            break
    for i in range(start, len(lines)):
        if line_is_end(lines[i]):
            end = i
            break
    return start, end


def line_is_end(line):
    return line.startswith('*** END OF') or line.startswith('***END OF') or line.startswith('End of the Project')


def measure(quirn, raw_dir, name, work):
    utf8 = os.path.exists(os.path.join(raw_dir, name + '.utf8.txt'))
    raw = os.path.join(raw_dir, name + ('.utf8.txt' if utf8 else '.txt'))
    out = os.path.join(work, name + '.etx')
    result = subprocess.run([quirn, '--import'] + (['--utf8'] if utf8 else []) + [raw, out],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if result.returncode != 0:
        return None
    with open(out, 'rb') as f:
        laid = f.read().decode('latin-1').split('\n')
    source = read(raw, utf8)

    truth_dir = os.path.join(os.path.dirname(raw_dir), 'truth')
    with open(os.path.join(truth_dir, name + '.json'), encoding='utf-8') as f:
        truth = json.load(f)
    want = collections.Counter((key(h['number']), key(h['name'])) for h in truth['headings'])
    got = found_headings(laid)
    got_keys = collections.Counter((key(n), key(m)) for n, m in got)
    matched = sum((want & got_keys).values())
    missed = [h for h in truth['headings'] if (key(h['number']), key(h['name'])) not in got_keys]
    extra = [g for g in got if (key(g[0]), key(g[1])) not in want]

    # Words: compared after ISO 8859-1 has replaced what it cannot hold, so
    # only words of letters and digits that survive the reading count.
    laid_words = collections.Counter(words('\n'.join(laid)))
    source_text = '\n'.join(source)
    if utf8:
        # Letters outside ISO 8859-1 are read as their base letter; other
        # characters it cannot hold part words.
        source_text = base_letters(source_text).encode('latin-1', errors='replace').decode('latin-1')
        laid_words = collections.Counter(words(base_letters('\n'.join(laid))))
    lost = collections.Counter(words(source_text)) - laid_words
    # The title and author stand once, on the title page, however often the
    # download repeats them.
    for field in ('title', 'subtitle', 'author'):
        for word in words(str(truth.get(field, ''))) + ['by', 'and', 'par', 'von']:
            lost.pop(word, None)
    # A note moves to its reference: the marks that paired them ("[1]",
    # "[A]") and the label of its block ("Footnote") go.
    for word in [w for w in lost if w == 'footnote' or re.fullmatch(r'\d+|[a-z]', w)]:
        del lost[word]
    if utf8:
        # A letter ISO 8859-1 lacks may be written as two ("oe"): the word
        # stands inside a longer one.
        joined = ' '.join(laid_words)
        for word in [w for w in lost if w in joined]:
            del lost[word]

    start, end = body_range(source)
    # The title page's repeat of the title and author goes; they stand once,
    # centred, over the text.
    title_key = key(' '.join(str(truth.get(f, '')) for f in ('title', 'subtitle', 'author')))
    places = line_places(laid)
    # The title page (before the first heading) is laid out as a title.
    first = min([h['line'] for h in truth['headings']] or [start + 1]) - 1
    rewrapped = [b for b in verse_blocks(source[max(start, first):end])
                 if not kept_whole(b, laid, places) and key(' '.join(b)) not in title_key]
    return {
        'truth': sum(want.values()), 'found': len(got), 'matched': matched,
        'missed': missed, 'extra': extra, 'lost': lost, 'rewrapped': rewrapped,
    }


def main():
    quirn, raw_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    quiet = '--quiet' in sys.argv[3:]
    truth_dir = os.path.join(os.path.dirname(raw_dir), 'truth')
    if not os.path.isdir(raw_dir) or not os.path.isdir(truth_dir):
        print('SKIPPED: the corpus folder %s or its truth is absent; nothing was measured.' % raw_dir)
        return 77
    names = sorted(set(re.sub(r'(\.utf8)?\.txt$', '', f) for f in os.listdir(raw_dir) if f.endswith('.txt')))
    names = [n for n in names if os.path.exists(os.path.join(truth_dir, n + '.json'))]
    totals = collections.Counter()
    failures = []
    print('%-30s %6s %6s %6s %7s %7s %7s %6s' % ('book', 'truth', 'found', 'match', 'recall', 'prec.',
                                                'verse', 'lost'))
    with tempfile.TemporaryDirectory(prefix='quirn-headings-') as work:
        details = []
        for name in names:
            m = measure(quirn, raw_dir, name, work)
            if m is None:
                failures.append('%s: --import failed' % name)
                continue
            recall = m['matched'] / m['truth'] if m['truth'] else 1.0
            precision = m['matched'] / m['found'] if m['found'] else 1.0
            lost = sum(m['lost'].values())
            print('%-30s %6d %6d %6d %6.1f%% %6.1f%% %7d %6d' % (name, m['truth'], m['found'], m['matched'],
                                                               100 * recall, 100 * precision,
                                                               len(m['rewrapped']), lost))
            totals.update({'truth': m['truth'], 'found': m['found'], 'matched': m['matched'],
                           'rewrapped': len(m['rewrapped']), 'lost': lost})
            details.append((name, m))
        recall = totals['matched'] / totals['truth'] if totals['truth'] else 1.0
        precision = totals['matched'] / totals['found'] if totals['found'] else 1.0
        print('%-30s %6d %6d %6d %6.1f%% %6.1f%% %7d %6d' % ('all', totals['truth'], totals['found'],
                                                           totals['matched'], 100 * recall, 100 * precision,
                                                           totals['rewrapped'], totals['lost']))
        if not quiet:
            for name, m in details:
                for h in m['missed']:
                    print('  %s: missed line %d "%s" "%s"' % (name, h['line'], h['number'], h['name']))
                for n, t in m['extra']:
                    print('  %s: not in the truth "%s" "%s"' % (name, n, t))
                for b in m['rewrapped']:
                    print('  %s: verse re-wrapped: %s' % (name, b[0].strip()))
                if m['lost']:
                    print('  %s: words lost: %s' % (name, ' '.join(sorted(m['lost']))[:300]))
    if recall < RECALL_TARGET:
        failures.append('recall %.1f%% below %.0f%%' % (100 * recall, 100 * RECALL_TARGET))
    if precision < PRECISION_TARGET:
        failures.append('precision %.1f%% below %.0f%%' % (100 * precision, 100 * PRECISION_TARGET))
    if totals['rewrapped']:
        failures.append('%d verse blocks re-wrapped' % totals['rewrapped'])
    if totals['lost']:
        failures.append('%d words lost' % totals['lost'])
    for failure in failures:
        print('FAIL ' + failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
