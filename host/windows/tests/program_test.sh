#!/bin/bash
# program_test.sh PREFIX BINDIR STUB_ENGINE REGISTRARS [not-answering]
# Runs quorvanta.exe with the stub engine (STUB_ENGINE: the stub's engine.dll, which takes the
# place of the real one) as a whole program under wine: a normal run that the
# stub closes after its first frame, a run whose engine fails, runs with one plugin library
# missing each, and a later start while the program runs; with "not-answering", only a later start
# while the program runs but does not answer (a test of its own: it waits out the hand-over's limit). REGISTRARS: the expected registrar names, comma-separated, in order.
set -u
prefix=$1
bindir=$2
stub=$3
expected=$4
only=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
# The whole test is one wine session: the prefix's desktop is started once, held for every run
# below and checked to serve windows before the first (run_in_wine.sh), and each program's exit code
# is read through the relay (QV_WINE_RUN). A desktop started anew for each run would be one more
# start that a loaded machine can make wine give up on.
if [ "${QV_PROGRAM_TEST_SESSION:-}" != "$prefix" ]; then
  QV_PROGRAM_TEST_SESSION=$prefix exec bash "$here/run_in_wine.sh" "$prefix" - --script "$0" "$@"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed=0
failed=0
check() {
  if eval "$2"; then passed=$((passed + 1)); echo "ok: $1"; else failed=$((failed + 1)); echo "FAILED: $1"; fi
}
winpath() { echo "Z:${1//\//\\}"; }

# Copies the program and its libraries into a folder of its own.
install_to() {
  mkdir -p "$1"
  cp "$bindir"/quorvanta.exe "$stub" "$bindir"/*_plugin.dll "$1"/
}
install_to "$work/app"

# Waits (two minutes at most) until the first copy of the program, process $2, has logged its
# first frame in $1, or has ended. The scripts of the later starts below carry it.
wait_for_frame() {
  for _ in $(seq 1200); do
    grep -qx frame "$1" 2>/dev/null && break
    kill -0 "$2" 2>/dev/null || break
    sleep 0.1
  done
}

if [ "$only" != not-answering ]; then
# 1. A normal run: arguments, registrations in order, first frame, close, exit code 0.
log="$work/run.log"
QV_STUB_ENGINE_LOG=$(winpath "$log") QV_STUB_ENGINE_CLOSE_AFTER_FRAME=1 \
  bash "$QV_WINE_RUN" "$work/app/quorvanta.exe" "two words" "" "quorvanta://record" \
  >"$work/out1" 2>"$work/err1"
code=$?
check "normal run exits with 0 (got $code)" '[ "$code" -eq 0 ]'
registrars=$(grep '^registrar ' "$log" 2>/dev/null | cut -d' ' -f2- | paste -sd, -)
check "registrars in order: $registrars" '[ "$registrars" = "$expected" ]'
arguments=$(grep '^argument' "$log" 2>/dev/null | sed 's/^argument //' | paste -sd'|' -)
check "arguments reach the engine: $arguments" '[ "$arguments" = "two words||quorvanta://record" ]'
check "a frame was rendered before the close" 'grep -qx frame "$log"'
check "the engine was shut down" '[ "$(tail -n1 "$log")" = shutdown ]'

# 2. The engine fails: exit code 1 and its line on standard error, nothing registered.
log2="$work/fail.log"
QV_STUB_ENGINE_FAIL=1 QV_STUB_ENGINE_LOG=$(winpath "$log2") \
  bash "$QV_WINE_RUN" "$work/app/quorvanta.exe" >"$work/out2" 2>"$work/err2"
code=$?
check "failed engine exits with 1 (got $code)" '[ "$code" -eq 1 ]'
check "failure line on standard error" 'tr -d "\r" <"$work/err2" | grep -qxF "Failed to create view controller."'
check "nothing registered after the failure" '! grep -q "^registrar" "$log2" 2>/dev/null'

# 3. Any plugin library missing: the program does not start at all.
for dll in "$bindir"/*_plugin.dll; do
  name=$(basename "$dll")
  dir="$work/without_${name%.dll}"
  install_to "$dir"
  rm "$dir/$name"
  log3="$dir/run.log"
  QV_STUB_ENGINE_LOG=$(winpath "$log3") QV_STUB_ENGINE_CLOSE_AFTER_FRAME=1 \
    bash "$QV_WINE_RUN" "$dir/quorvanta.exe" >/dev/null 2>"$dir/err"
  code=$?
  check "without $name the program does not start (exit $code)" '[ "$code" -ne 0 ] && [ ! -e "$log3" ]'
done

# 4. A later start while the program runs hands its arguments over and ends with 0, before any
# engine of its own is made; the first copy runs on. (A later start that went on to start the
# program would make the stub engine, which logs its arguments, and never end by itself.)
{ declare -f wait_for_frame; cat <<'EOF'; } >"$work/later.sh"
app=$1 out=$2 first_log=$3 later_log=$4
QV_STUB_ENGINE_LOG=$first_log bash "$QV_WINE_RUN" "$app/quorvanta.exe" >"$out/first.out" 2>&1 &
first=$!
wait_for_frame "$out/first.log" "$first"
QV_STUB_ENGINE_LOG=$later_log timeout 60 bash "$QV_WINE_RUN" "$app/quorvanta.exe" "quorvanta://share/t1" >"$out/later.out" 2>&1
echo $? >"$out/later.code"
kill -0 "$first" 2>/dev/null && echo running >"$out/first.state"
exit 0
EOF
mkdir -p "$work/later"
bash "$work/later.sh" "$work/app" "$work/later" \
  "$(winpath "$work/later/first.log")" "$(winpath "$work/later/later.log")" >/dev/null 2>&1
check "the first copy rendered its frame" 'grep -qx frame "$work/later/first.log" 2>/dev/null'
later_code=$(cat "$work/later/later.code" 2>/dev/null)
check "a later start ends with 0 (got ${later_code:-nothing})" '[ "$later_code" = 0 ]'
check "a later start makes no engine of its own" '[ ! -e "$work/later/later.log" ]'
check "the first copy runs on after the later start" '[ -e "$work/later/first.state" ]'
fi

if [ "$only" = not-answering ]; then

# 5. A later start while the program runs but does not answer (its process is stopped): after the
# hand-over's limit the later start keeps its link for the running copy and tells the user in a
# message box; once the running copy runs again, it takes the link, and the box goes by itself.
{ declare -f wait_for_frame; cat <<'EOF'; } >"$work/stuck.sh"
app=$1 out=$2 first_log=$3
QV_STUB_ENGINE_LOG=$first_log wine "$app/quorvanta.exe" >"$out/first.out" 2>&1 &
first=$!
wait_for_frame "$out/first.log" "$first"
kept() { find "$WINEPREFIX/drive_c/users" -path '*/Quorvanta/HandedOver/*.args' 2>/dev/null | wc -l; }
named() { xdotool search --name '^Quorvanta$' 2>/dev/null | wc -l; }
before=$(named)
kill -STOP "$first"
wine "$app/quorvanta.exe" "quorvanta://share/t2" >"$out/later.out" 2>"$out/later.err" &
later=$!
for _ in $(seq 900); do
  [ "$(named)" -gt "$before" ] && { echo shown >"$out/box"; break; }
  kill -0 "$later" 2>/dev/null || break
  sleep 0.1
done
kept >"$out/kept.while"
kill -0 "$later" 2>/dev/null && echo waiting >"$out/later.state"
kill -CONT "$first"
for _ in $(seq 600); do
  kill -0 "$later" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$later" 2>/dev/null; then
  kill "$later"
else
  wait "$later"
  echo $? >"$out/later.code"
fi
for _ in $(seq 300); do [ "$(kept)" -eq 0 ] && break; sleep 0.1; done
kept >"$out/kept.after"
exit 0
EOF
mkdir -p "$work/stuck"
bash "$work/stuck.sh" "$work/app" "$work/stuck" \
  "$(winpath "$work/stuck/first.log")" >/dev/null 2>&1
check "the stuck copy rendered its frame" 'grep -qx frame "$work/stuck/first.log" 2>/dev/null'
check "the user is shown a message box" '[ -e "$work/stuck/box" ]'
check "the later start waits while its box shows" '[ -e "$work/stuck/later.state" ]'
check "the link is kept meanwhile (kept: $(cat "$work/stuck/kept.while" 2>/dev/null))" \
  '[ "$(cat "$work/stuck/kept.while" 2>/dev/null)" = 1 ]'
stuck_code=$(cat "$work/stuck/later.code" 2>/dev/null)
check "once the copy answers, the box goes and the later start ends with 0 (got ${stuck_code:-nothing})" \
  '[ "$stuck_code" = 0 ]'
check "the running copy took the kept link" '[ "$(cat "$work/stuck/kept.after" 2>/dev/null)" = 0 ]'
check "the later start says so on standard error" 'grep -q "did not answer" "$work/stuck/later.err"'
fi

echo "$passed passed, $failed failed"
if [ "$failed" -ne 0 ]; then
  # What the runs wrote, for the failure's cause.
  for file in "$work"/err1 "$work"/err2 "$work"/without_*/err "$work"/later/*.out; do
    [ -s "$file" ] && { echo "--- ${file#"$work"/}"; tr -d '\r' <"$file" | grep -v ':fixme:' | tail -n 20; }
  done
fi
[ "$failed" -eq 0 ]
