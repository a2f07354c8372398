#!/bin/bash
# runtime_imports_check.sh FOLDER
# The program as deployed in FOLDER - quorvanta.exe, data/app.dll when there, and every DLL it
# ships (the engine, the plugins, Qt's and ICU's libraries and Qt's plugins) - imports none of the
# mingw runtime's DLLs: the runtime is linked into each of them. And each of them finds every DLL
# it imports, either shipped in FOLDER or one of the system's own (wine's builtin DLLs stand for
# Windows' here; the api-ms-win-* sets are resolved by the loader itself).
set -u
folder=$1
shopt -s nullglob nocaseglob
files=("$folder"/quorvanta.exe "$folder"/data/app.dll "$folder"/*.dll "$folder"/*/*.dll)
failed=0
checked=0
[ -e "$folder/quorvanta.exe" ] || { echo "FAILED: no quorvanta.exe in $folder"; exit 1; }
system_dlls=""
for dir in /usr/lib/x86_64-linux-gnu/wine/x86_64-windows /usr/lib/wine/x86_64-windows \
           /usr/lib64/wine/x86_64-windows; do
  [ -d "$dir" ] && { system_dlls=$dir; break; }
done
[ -n "$system_dlls" ] || { echo "FAILED: wine's builtin DLLs not found"; exit 1; }
declare -A shipped
for dll in "$folder"/*.dll; do
  name=$(basename "$dll")
  shipped[${name,,}]=1
done
declare -A seen
for file in "${files[@]}"; do
  [ -n "${seen[$file]:-}" ] && continue
  seen[$file]=1
  imports=$(x86_64-w64-mingw32-objdump -p "$file" | awk '/DLL Name:/ {print tolower($3)}') ||
    { echo "FAILED: cannot read $file"; failed=$((failed + 1)); continue; }
  checked=$((checked + 1))
  bad=$(grep -xE 'libstdc\+\+-6\.dll|libgcc_s_seh-1\.dll|libwinpthread-1\.dll' <<<"$imports" | paste -sd' ' -)
  if [ -n "$bad" ]; then
    echo "FAILED: ${file#"$folder"/} imports $bad"
    failed=$((failed + 1))
  fi
  for import in $imports; do
    case $import in api-ms-win-* | ext-ms-win-*) continue ;; esac
    if [ -z "${shipped[$import]:-}" ] && [ ! -e "$system_dlls/$import" ]; then
      echo "FAILED: ${file#"$folder"/} imports $import, which is neither shipped nor a system DLL"
      failed=$((failed + 1))
    fi
  done
done
echo "$checked files checked, $failed import a mingw runtime DLL or a DLL that is missing"
[ "$failed" -eq 0 ]
