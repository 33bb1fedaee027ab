#!/bin/sh
# Runs a short script through the sandbox again and again with its output followed, as the demo,
# the benchmark and scripts are run: each run must print all of its lines, in order, and end with
# the script's own status.
#
#   follows_output.sh SANDBOX CSCRIPT
set -u
sandbox=$1
cscript=$2
runs=20
lines=200
status=7

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
printf 'For i = 1 To %d\r\nWScript.Echo "line " & i\r\nNext\r\nWScript.Quit %d\r\n' \
  $lines $status >"$folder/count.vbs"
seq -f 'line %g' 1 $lines >"$folder/expected"

failures=0
run=1
while [ $run -le $runs ]; do
  KORVEX_FOLLOW=1 "$sandbox" "$cscript" //nologo "Z:$folder/count.vbs" >"$folder/printed"
  ended=$?
  tr -d '\r' <"$folder/printed" >"$folder/lines"
  if [ $ended -ne $status ] || ! cmp -s "$folder/lines" "$folder/expected"; then
    echo "run $run: status $ended, $(wc -l <"$folder/lines") of $lines lines"
    failures=$((failures + 1))
  fi
  run=$((run + 1))
done
[ $failures -eq 0 ] && echo "Done."
