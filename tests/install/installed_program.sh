#!/usr/bin/env bash
# Installs the build into a prefix, moves the prefix elsewhere, and runs the program from
# there: it must find its own assets, keep its data in the XDG data folder, and the desktop
# entry and icons must be where a desktop looks for them.
#
#   tests/install/installed_program.sh BUILD_DIR [CMAKE]
set -euo pipefail
build=$1
cmake=${2:-cmake}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "installed_program: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$work/first" >/dev/null
mv "$work/first" "$work/moved"
p=$work/moved

for f in bin/tallyfruit share/applications/tallyfruit.desktop share/tallyfruit/assets/manifest.json \
         share/doc/tallyfruit/copyright share/icons/hicolor/{48x48,128x128,256x256,512x512}/apps/tallyfruit.png; do
  [ -s "$p/$f" ] || fail "$f is not installed"
done
# Errors, warnings and hints all fail (a hint such as two main categories puts the game in two
# places of a menu).
out=$(desktop-file-validate "$p/share/applications/tallyfruit.desktop" 2>&1) || fail "desktop entry: $out"
if [ -n "$out" ]; then fail "desktop entry: $out"; fi
grep -qx 'Exec=tallyfruit' "$p/share/applications/tallyfruit.desktop" || fail "Exec is not the program"
grep -qx 'Categories=Game;KidsGame;' "$p/share/applications/tallyfruit.desktop" || fail "categories"

# Started by name from PATH (as the menu does), from an unrelated folder, as a fresh user.
mkdir -p "$work/home" "$work/elsewhere"
(cd "$work/elsewhere" && env -i PATH="$p/bin:/usr/bin:/bin" HOME="$work/home" XDG_DATA_HOME="$work/xdg" \
   SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
   tallyfruit --headless --seed 3 --run-ms 2500 --screenshot 2000:"$work/start.png") >"$work/log" 2>&1 ||
  { cat "$work/log"; fail "the installed program did not run"; }
grep -q "engine::init assets $p/share/tallyfruit/assets" "$work/log" ||
  { cat "$work/log"; fail "the installed program did not use its own assets"; }
if grep -q "missing or unreadable" "$work/log"; then cat "$work/log"; fail "pictures are missing"; fi
[ -s "$work/start.png" ] || fail "no screenshot"
[ -s "$work/xdg/tallyfruit/databox_custom.json" ] || fail "the saved record is not in \$XDG_DATA_HOME/tallyfruit"
# Every language comes with the program, and the device's language is the one it speaks.
codes=$(grep -o '"code": *"[^"]*"' "$p/share/tallyfruit/assets/lang/languages.json" | sed 's/.*"\([^"]*\)"$/\1/')
[ "$(wc -w <<<"$codes")" -ge 2 ] || fail "the languages are not installed"
for c in $codes; do
  [ "$c" = en ] || [ -s "$p/share/tallyfruit/assets/lang/$c/strings.json" ] || fail "language $c is not installed"
done
last=$(tail -n1 <<<"$codes")
(cd "$work/elsewhere" && env -i PATH="$p/bin:/usr/bin:/bin" HOME="$work/home" XDG_DATA_HOME="$work/xdg2" \
   LANG="$last.UTF-8" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy tallyfruit --headless --run-ms 500) >"$work/log2" 2>&1 ||
  { cat "$work/log2"; fail "the installed program did not run in $last"; }
grep -q "engine::init language $last" "$work/log2" || { cat "$work/log2"; fail "LANG=$last.UTF-8 did not choose $last"; }
echo "installed_program: ok"
