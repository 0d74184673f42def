#!/bin/bash
# Compiles the LaTeX that quirn writes for the sample book, for the LaTeX
# test inputs and for the books of the corpus (where its folder is present)
# with pdflatex, twice (the second run reads the contents back), plain and
# with French babel. Any LaTeX error fails the check, and so does a
# character the fonts could not print (text lost).
#
# usage: pdflatex_check.sh QUIRN SOURCE-DIRECTORY
# Exits 77 (skipped) where pdflatex is not installed.
set -u

quirn=$1
source_dir=$2

if ! command -v pdflatex >/dev/null 2>&1; then
    echo "SKIPPED: pdflatex is not installed; the LaTeX output was not compiled."
    exit 77
fi

# Every LaTeX test input is compiled, each with the options of its own case
# (French punctuation or not), plain and with French babel. The real books,
# with their unpaired brackets and underscores, are compiled plain and with
# French babel and punctuation.
inputs=("$source_dir/examples/sample.etx")
names=(sample)
extras=("")
babel_extras=("")
for case_dir in "$source_dir"/tests/e2e/cases/latex-*/; do
    extra=""
    grep -qx -- --french-punctuation "$case_dir/args" && extra="--french-punctuation"
    for input in "$case_dir"in/*.etx "$case_dir"stdin; do
        if [ -f "$input" ]; then
            inputs+=("$input")
            names+=("$(basename "$case_dir")")
            extras+=("$extra")
            babel_extras+=("$extra")
        fi
    done
done
corpus_dir="$source_dir/../shared/corpus"
if compgen -G "$corpus_dir/*.etx" >/dev/null; then
    for input in "$corpus_dir"/*.etx; do
        inputs+=("$input")
        names+=("corpus $(basename "$input" .etx)")
        extras+=("")
        babel_extras+=("--french-punctuation")
    done
else
    echo "NOTE: the corpus folder $corpus_dir is absent; its books were skipped."
fi

babel="--babel french"
if ! kpsewhich french.ldf >/dev/null 2>&1; then
    echo "NOTE: babel's French support is not installed; the runs with --babel french were skipped."
    babel=""
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0
runs=0
for i in "${!inputs[@]}"; do
    input=${inputs[$i]}
    name=${names[$i]}
    variants=("${extras[$i]}")
    [ -n "$babel" ] && variants+=("$babel ${babel_extras[$i]}")
    for variant in "${variants[@]}"; do
        runs=$((runs + 1))
        dir="$scratch/$runs"
        mkdir -p "$dir"
        # shellcheck disable=SC2086 # the variant is a list of options
        if ! "$quirn" $variant "$input" "$dir/doc.tex" 2>/dev/null; then
            echo "FAIL $name [$variant]: quirn did not convert it"
            failures=$((failures + 1))
            continue
        fi
        ok=1
        for _ in 1 2; do
            if ! (cd "$dir" && pdflatex -interaction=nonstopmode -halt-on-error doc.tex >/dev/null 2>&1); then
                ok=0
                break
            fi
        done
        if [ $ok = 0 ] || grep -aq '^!' "$dir/doc.log" || grep -aq 'Missing character' "$dir/doc.log"; then
            echo "FAIL $name [$variant]:"
            grep -a -A4 -e '^!' -e 'Missing character' "$dir/doc.log" | head -20
            failures=$((failures + 1))
        else
            echo "ok   $name [$variant]"
        fi
    done
done

echo "$runs documents compiled, $failures failed."
[ $failures = 0 ]
