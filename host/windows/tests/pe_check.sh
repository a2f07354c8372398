#!/bin/bash
# pe_check.sh PROGRAM DLL...
# The program's PE image: a 64-bit (PE32+) program of the GUI subsystem that imports every DLL
# named (names compared without regard to case).
set -u
program=$1
shift
headers=$(x86_64-w64-mingw32-objdump -p "$program") || { echo "cannot read $program"; exit 1; }
failed=0
check() {
  if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; failed=$((failed + 1)); fi
}
check "PE32+ image" 'grep -qE "^Magic[[:space:]]+020b" <<<"$headers"'
check "AMD64 machine" 'grep -q "file format pei-x86-64" <<<"$headers"'
check "GUI subsystem" 'grep -qE "^Subsystem[[:space:]]+00000002" <<<"$headers"'
imports=$(grep -E "DLL Name:" <<<"$headers" | awk '{print tolower($3)}')
for dll in "$@"; do
  lower=$(tr '[:upper:]' '[:lower:]' <<<"$dll")
  check "imports $dll" 'grep -qx "$lower" <<<"$imports"'
done
check "has resources" 'grep -q "Resource Directory" <<<"$headers"'
echo "$((4 + $# - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
