#!/usr/bin/env bash
# A text read with --utf8 must give, byte for byte, the documents, messages
# and exit status that its ISO 8859-1 form gives without it; only the
# messages are in UTF-8 (where they quote the text), so those of the
# ISO 8859-1 run are compared in UTF-8.
#
#   same_as_latin1.sh QUIRN [--every-option] TEXT...
#
# TEXT is an ISO 8859-1 text, which this script writes in UTF-8 with a
# byte-order mark and CRLF line ends (iconv and sed); a folder, for each of
# its *.etx texts; or LATIN1=UTF8, a text and its UTF-8 twin as given
# (typography against the etext conventions; there the UTF-8 run also
# reports the characters it wrote otherwise, which are left out of the
# comparison with the closing count of a check run). Each pair runs as
# LaTeX, Palm, HTML set and --check; with --every-option also as a single
# HTML file, --clean, and with the other options. The date in the generated comment is masked. Exit status 77 (a
# skip) when no TEXT exists, so that a missing corpus is reported as such.
set -u
export LC_ALL=C
quirn=$(realpath "$1"); shift
runs=("--latex" "--palm" "--html" "--check")
if [ "${1:-}" = --every-option ]; then
  shift
  runs+=(
    "--html --single-file"
    "--clean"
    "--latex --babel french --french-punctuation --verbose"
    "--palm --french-punctuation --flatten-iso --special-strip"
    "--latex --ascii-only --save-prologue prologue.txt --save-epilogue epilogue.txt --debug-parser parser.log"
    "--check --special-strip --ascii-only"
  )
fi

work=$(mktemp -d /tmp/quirn-utf8-XXXXXX)
trap 'rm -rf "$work"' EXIT

# Runs quirn with OPTIONS on INPUT in the fresh folder DIR; leaves there its
# files, its messages and its status, the dates masked.
run() {
  local dir=$1 input=$2 options=$3 out=out.txt
  mkdir -p "$dir"
  case $options in *--html*) out=book ;; esac
  # shellcheck disable=SC2086
  (cd "$dir" && "$quirn" $options "$input" "$out" > stdout 2> stderr; echo $? > status)
  find "$dir" -type f ! -name '*.gif' -exec sed -i 's/\(Translated by quirn [^ ]* ([^)]*) on \).\{24\}/\1<date>/' {} +
}

texts=0 failures=0
list=()
for text in "$@"; do
  if [ -d "$text" ]; then
    for file in "$text"/*.etx; do [ -f "$file" ] && list+=("$file"); done
  else
    list+=("$text")
  fi
done
for text in "${list[@]}"; do
  if [[ $text == *=* ]]; then
    latin1=${text%%=*} utf8=${text#*=}
  else
    latin1=$text utf8=$work/utf8.etx
    [ -f "$latin1" ] || continue
    { printf '\357\273\277'; iconv -f ISO-8859-1 -t UTF-8 "$latin1" | sed 's/$/\r/'; } > "$utf8"
  fi
  [ -f "$latin1" ] && [ -f "$utf8" ] || continue
  texts=$((texts + 1))
  latin1=$(realpath "$latin1") utf8=$(realpath "$utf8")
  for options in "${runs[@]}"; do
    rm -rf "$work/a" "$work/b"
    run "$work/a" "$latin1" "$options"
    iconv -f ISO-8859-1 -t UTF-8 "$work/a/stderr" > "$work/stderr" && mv "$work/stderr" "$work/a/stderr"
    run "$work/b" "$utf8" "--utf8 $options"
    if [[ $text == *=* ]]; then
      sed -i -e '/^[0-9]*: Character U+[0-9A-F]* has no ISO 8859-1 form; /d' \
        -e '/^[0-9]* findings\{0,1\} on [0-9]* lines\{0,1\}\.$/d' "$work/a/stderr" "$work/b/stderr"
    fi
    if diff -r "$work/a" "$work/b" > "$work/diff"; then
      echo "same: $(basename "$text") $options"
    else
      echo "DIFFERENT: $(basename "$text") $options (ISO 8859-1 <, --utf8 >)"
      head -n 20 "$work/diff"
      failures=$((failures + 1))
    fi
  done
done
if [ $texts -eq 0 ]; then echo "skipped: none of the texts exists ($*)"; exit 77; fi
[ $failures -eq 0 ] || { echo "$failures runs differ"; exit 1; }
