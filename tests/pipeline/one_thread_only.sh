#!/bin/sh
# Where no second thread can be started (a limit on processes), a run still
# converts, on one thread, and writes what it writes anywhere else: LaTeX
# (the thread boundary) and EPUB (its compressing threads). The limit binds
# only a user other than root, so the run is made as nobody; skipped (77)
# where that cannot be done.
quirn=$1
sample=$2
if [ "$(id -u)" -ne 0 ] || ! command -v prlimit > /dev/null || ! id nobody > /dev/null 2>&1; then
  echo "SKIPPED: needs root, prlimit and the user nobody to run under a process limit."
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$quirn" "$work/quirn"
cp "$sample" "$work/sample.etx"
chmod 755 "$work" "$work/quirn"
chmod 644 "$work/sample.etx"
mkdir "$work/limited" "$work/free"
chown nobody "$work/limited"
if ! su nobody -s /bin/sh -c "$work/quirn --version" > /dev/null 2>&1; then
  echo "SKIPPED: the user nobody cannot run quirn from $work."
  exit 77
fi
export SOURCE_DATE_EPOCH=1700000000
status=0
for mode in latex epub; do
  case $mode in latex) name=book.tex ;; epub) name=book.epub ;; esac
  # A sanitizer's leak check needs a thread of its own at the end.
  su nobody -s /bin/sh -c "ASAN_OPTIONS=detect_leaks=0 prlimit --nproc=1 $work/quirn --$mode $work/sample.etx $work/limited/$name \
    > $work/limited/$mode.out 2> $work/limited/$mode.err; echo \$? > $work/limited/$mode.status"
  "$work/quirn" "--$mode" "$work/sample.etx" "$work/free/$name" > "$work/free/$mode.out" 2> "$work/free/$mode.err"
  echo $? > "$work/free/$mode.status"
  # The date of a LaTeX run is the clock's.
  for side in limited free; do
    [ $mode = latex ] && sed -i 's/^% Generated .*//; s/on .* 20[0-9][0-9]/on DATE/' "$work/$side/$name"
  done
  for file in $name $mode.out $mode.err $mode.status; do
    if ! cmp -s "$work/limited/$file" "$work/free/$file"; then
      echo "--$mode under a process limit: $file differs"
      diff "$work/limited/$file" "$work/free/$file" | head -5
      status=1
    fi
  done
done
[ $status = 0 ] && echo "Both runs under a process limit wrote what a free run writes."
exit $status
