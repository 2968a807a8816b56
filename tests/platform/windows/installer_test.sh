#!/usr/bin/env bash
# The installer as a user meets it, in a fresh wine prefix: a silent install
# under Program Files with a Start-menu shortcut and an Apps-and-Features
# entry; the installed program keeping its log in the per-user folder (it
# cannot write beside itself, as a standard user cannot under Program
# Files); a silent uninstall that takes the program, its shortcut, its
# autostart value and its tray icon file, and leaves the user's data.
#
# The console companion cellora.com is installed and removed with it.
#
# installer_test.sh BUILD_DIR WINE_RUN WORK_DIR VERSION PUBLISHER EXPECTED_OUTPUT
set -euo pipefail
build=$1 wine_run=$2 work=$3 version=$4 publisher=$5 expected_output=$6

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

rm -rf "$work"
mkdir -p "$work/elsewhere"
prefix=$work/prefix
export CELLORA_WINEPREFIX=$prefix
unset CELLORA_BATTERY CELLORA_SIM_SEED
installed=$prefix/drive_c/Program\ Files/Cellora
# Never leave a folder behind that even root cannot remove.
trap 'chattr -i "$installed/bin" 2>/dev/null || true; "$wine_run" --stop "$prefix"' EXIT

echo "== making the installer"
cpack -G NSIS --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
installer=$work/package/cellora-$version-win64.exe
[ -f "$installer" ] || { echo "no $installer"; ls "$work/package"; exit 1; }

echo "== silent install into a fresh prefix"
"$wine_run" --prepare "$prefix"
"$wine_run" "$installer" /S
"$wine_run" --wait "$prefix"
for file in bin/cellora.exe bin/cellora.com share/cellora/icon.png Uninstall.exe; do
  [ -f "$installed/$file" ] || fail "the install has no $file"
done
shortcut=$(find "$prefix/drive_c" -path '*/Start Menu/Programs/Cellora/Cellora.lnk' | head -n1)
if [ -z "$shortcut" ]; then
  fail "no Start-menu shortcut Cellora.lnk"
elif ! grep -aq 'cellora.exe' "$shortcut"; then
  fail "the shortcut does not lead to cellora.exe"
fi
reg_value() { "$wine_run" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_SZ *//p"; }
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Cellora'
[ "$(reg_value "$uninstall_key" DisplayVersion)" = "$version" ] ||
  fail "Apps and Features shows no version $version"
[ "$(reg_value "$uninstall_key" Publisher)" = "$publisher" ] ||
  fail "Apps and Features shows no publisher $publisher"

echo "== the installed program keeps its log in the per-user folder"
# What the program leaves for the uninstaller: the autostart value that the
# settings page writes, and the tray icon file.
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
"$wine_run" reg add "$run_key" /v Cellora /t REG_SZ \
  /d '"C:\Program Files\Cellora\bin\cellora.exe" --minimized' /f >/dev/null
temp=$("$wine_run" winepath -u "$("$wine_run" cmd /c echo %TEMP% | tr -d '\r')")
mkdir -p "$temp"
tray_icon=$temp/cellora_tray.ico
echo icon >"$tray_icon"
# Wine grants every write, so the folder is made unwritable the hard way.
chattr +i "$installed/bin" || { echo "chattr +i is needed to deny writes under Program Files"; exit 1; }
(cd "$work/elsewhere" && "$wine_run" "$installed/bin/cellora.exe" --cli >"$work/cli.out" 2>"$work/cli.err") ||
  fail "cellora.exe --cli ended with status $?: $(cat "$work/cli.err")"
chattr -i "$installed/bin"
cmp -s "$work/cli.out" "$expected_output" || fail "unexpected console output: $(cat "$work/cli.out")"
data=$(find "$prefix/drive_c/users" -path '*/AppData/Local/Cellora' -type d | head -n1)
if [ -z "$data" ] || [ ! -s "$data/battery_log.csv" ]; then
  fail "no battery_log.csv in %LOCALAPPDATA%\\Cellora"
fi
# The console companion, as a prompt runs `cellora --version` in the folder.
version_line=$(cd "$installed/bin" && "$wine_run" cmd /c "cellora --version & echo next" | tr -d '\r' | tr '\n' '|')
[ "$version_line" = "Cellora $version|next|" ] ||
  fail "cellora.com did not print the version before the prompt went on: $version_line"
stray=$(find "$installed" "$work/elsewhere" -name 'battery_log.csv' -o -name 'config.json')
[ -z "$stray" ] || fail "data written outside the per-user folder: $stray"

echo "== silent uninstall"
"$wine_run" "$installed/Uninstall.exe" /S
"$wine_run" --wait "$prefix"
[ ! -e "$installed" ] || fail "the program folder is still there: $(find "$installed")"
[ -z "$(find "$prefix/drive_c" -path '*/Start Menu/Programs/Cellora*')" ] ||
  fail "the Start-menu shortcut is still there"
"$wine_run" reg query "$uninstall_key" >/dev/null 2>&1 && fail "the Apps and Features entry is still there"
"$wine_run" reg query "$run_key" /v Cellora >/dev/null 2>&1 && fail "the autostart value is still there"
[ ! -e "$tray_icon" ] || fail "the tray icon file is still there"
[ -s "$data/battery_log.csv" ] || fail "the uninstall took the user's log"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "installer: every check passed"
