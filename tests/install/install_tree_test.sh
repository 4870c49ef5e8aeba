#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the installed tree: every file in
# its place, the desktop entry valid, the manual pages rendered without warnings and naming
# every command and option of the help texts, the icon at its sizes, and the installed
# command-line tool finding the installed set file from an empty folder, also after the
# prefix has been moved.
# usage: install_tree_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$(readlink -f "$1")
version=$2
top=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

files=(bin/tessarune bin/tessarune-cli share/tessarune/MSG.dll share/applications/tessarune.desktop
       share/icons/hicolor/48x48/apps/tessarune.png share/icons/hicolor/128x128/apps/tessarune.png
       share/icons/hicolor/256x256/apps/tessarune.png share/icons/hicolor/scalable/apps/tessarune.svg
       share/man/man1/tessarune.1 share/man/man1/tessarune-cli.1)
for f in "${files[@]}"; do
    [ -f "$prefix/$f" ] || fail "$f is not installed"
done
[ -x "$prefix/bin/tessarune" ] && [ -x "$prefix/bin/tessarune-cli" ] || fail "the programs are not executable"
cmp -s "$top/data/MSG.dll" "$prefix/share/tessarune/MSG.dll" || fail "the installed MSG.dll differs from data/MSG.dll"

# The desktop entry.
desktop=$prefix/share/applications/tessarune.desktop
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate warns: $report"
for line in 'Exec=tessarune %f' 'Icon=tessarune' 'Categories=Graphics;2DGraphics;' 'MimeType=image/jpeg;image/bmp;' \
            'Name=Tessarune' 'Name[ja]=テッサルーン'; do
    grep -qxF "$line" "$desktop" || fail "the desktop entry lacks '$line'"
done

# The icon: a PNG of each size and an SVG.
for size in 48 128 256; do
    kind=$(file -b "$prefix/share/icons/hicolor/${size}x${size}/apps/tessarune.png")
    case "$kind" in
        "PNG image data, $size x $size, 8-bit/color RGBA"*) ;;
        *) fail "the ${size}px icon is '$kind'" ;;
    esac
done
kind=$(file -b "$prefix/share/icons/hicolor/scalable/apps/tessarune.svg")
case "$kind" in SVG*) ;; *) fail "the scalable icon is '$kind'" ;; esac

# The manual pages: rendered without a warning, with the version of the build.
for page in tessarune tessarune-cli; do
    file=$prefix/share/man/man1/$page.1
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null) || fail "man -l $page.1 failed: $warnings"
    [ -z "$warnings" ] || fail "man -l $page.1 warns: $warnings"
    LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$file" 2>/dev/null | grep -qF "Tessarune $version" \
        || fail "$page.1 does not show the version $version"
done

# Every command of "tessarune-cli --help" has its section, in which every option of the
# command's help text has its own entry; the exit status is documented.
cli=$prefix/bin/tessarune-cli
manual=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$prefix/share/man/man1/tessarune-cli.1" 2>/dev/null | col -bx)
commands=$("$cli" --help | awk '/^commands:/ { listed = 1; next } listed && /^  [a-z]/ { print $1 }')
[ -n "$commands" ] || fail "tessarune-cli --help lists no command"
grep -q '^EXIT STATUS' <<<"$manual" || fail "tessarune-cli.1 has no EXIT STATUS section"
for command in $commands; do
    section=$(awk -v heading="   $command" '$0 == heading { inside = 1; next } /^(   )?[^ ]/ { inside = 0 } inside' <<<"$manual")
    [ -n "$section" ] || fail "tessarune-cli.1 has no section for '$command'"
    options=$("$cli" "$command" --help | grep -oE '(^|[][ |])--?[a-zA-Z][a-zA-Z0-9-]*' | sed 's/^[][ |]//' | sort -u)
    for option in $options; do
        grep -qE -- "^       $option( |\$)" <<<"$section" || fail "tessarune-cli.1 has no entry for '$command $option'"
    done
done

# The installed tool in an empty folder finds the installed set file, also from a moved
# prefix, and converts as the build's tool does with data/MSG.dll.
mkdir -p "$work/pics" "$work/empty" "$work/home"
QT_QPA_PLATFORM=offscreen "$build/make-sample-picture" "$work/pics" >/dev/null
"$build/tessarune-cli" convert --set "$top/data/MSG.dll" --seed 5 --block 16 -o "$work/expected.txt" "$work/pics/sample.jpg"
mv "$prefix" "$work/moved"
cli=$work/moved/bin/tessarune-cli
(cd "$work/empty" && env -u XDG_DATA_HOME HOME="$work/home" "$cli" convert --seed 5 --block 16 -o art.txt ../pics/sample.jpg) \
    || fail "the installed tessarune-cli cannot convert from an empty folder"
cmp -s "$work/expected.txt" "$work/empty/art.txt" || fail "the installed tool's art differs"
[ "$(ls -A "$work/empty")" = "art.txt" ] || fail "the tool left other files: $(ls -A "$work/empty")"
echo "installed tree checked"
