#!/usr/bin/env bash
# Big and strange inputs, in every mode: each run must finish with status 0,
# and for inputs of many lines the memory used must not grow with the input.
# A run that hangs is stopped after a generous time; this is a guard, not a
# measure of speed (the benchmark measures that).
set -u
quirn=$(realpath "$1")
work=$(mktemp -d /tmp/quirn-stress-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

separator=$(printf '<>%.0s' $(seq 34))
body() { printf '%s\n' "$separator"; cat; }

# One line of fifty million bytes, full of markup.
yes 'Some _italic_ words[with a note] -- and ... "quotes" <&> \(x_1\) ' | head -c 50000000 | tr -d '\n' | body > long-line.etx
# A table of a million lines.
{ printf '  Name   Value\n'; awk 'BEGIN { for (i = 0; i < 1000000; i++) printf "  row%d   %d   x\n", i, i }'; } | body > big-table.etx
# Ten thousand nested footnote brackets on one line, and then many lines.
{ printf 'Start'; head -c 10000 /dev/zero | tr '\0' '['; printf ' deep '; head -c 10000 /dev/zero | tr '\0' ']'; printf '\n';
  awk 'BEGIN { for (i = 0; i < 10000; i++) print "[open" }'; } | body > nested.etx
# A hundred thousand centred lines in a row.
{ printf 'Text.\n\n'; awk 'BEGIN { for (i = 0; i < 100000; i++) print "                         centred line" }'; } | body > centred.etx
# Zero bytes and control bytes everywhere.
awk 'BEGIN { for (i = 0; i < 20000; i++) printf "a\0b\001c\033d\t\0\n" }' | body > zeros.etx
# A million pseudo-random bytes (fixed seed), with and without a body.
LC_ALL=C awk 'BEGIN { srand(7); for (i = 0; i < 1000000; i++) printf "%c", int(rand() * 256) }' > random.etx
body < random.etx > random-body.etx
# Carriage returns as the only line ends.
awk 'BEGIN { for (i = 0; i < 200000; i++) printf "a line ended the old way\r" }' | body > cr-only.etx

failures=0
modes=("--latex" "--html" "--html --single-file" "--palm" "--clean" "--check" "--latex --french-punctuation --babel french" "--palm --french-punctuation" "--latex --utf8" "--check --utf8")
for input in *.etx; do
  size=$(stat -c %s "$input")
  longest=$(awk '{ if (length($0) > m) m = length($0) } END { print m + 0 }' "$input" 2>/dev/null || echo "$size")
  # What any mode may hold: a few copies of the longest line, and a fixed allowance.
  limit_kb=$(( (64 * 1024 * 1024 + 8 * longest) / 1024 ))
  for mode in "${modes[@]}"; do
    rm -rf out && mkdir out
    # shellcheck disable=SC2086
    /usr/bin/time -f '%M' -o rss timeout 600 "$quirn" $mode "$input" out/book > /dev/null 2> messages
    status=$?
    rss=$(tail -n 1 rss)
    if [ "$status" -ne 0 ]; then
      echo "FAIL $input $mode: status $status"; tail -n 3 messages; failures=$((failures + 1))
    elif [ "$rss" -gt "$limit_kb" ]; then
      echo "FAIL $input $mode: ${rss} kB used, more than ${limit_kb} kB"; failures=$((failures + 1))
    else
      echo "ok   $input $mode (${rss} kB)"
    fi
  done
done
[ "$failures" -eq 0 ] && echo "all stress runs passed" || { echo "$failures stress runs failed"; exit 1; }
