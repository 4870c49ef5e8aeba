#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the installed tree: every file in
# its place, the desktop entry valid, the manual pages rendered without warnings and naming
# every command and option of the help texts, the icon at its sizes, the AppStream metadata
# valid, the MIME type of set files, the window run by an ordinary user from a prefix that
# user owns keeping its settings in ~/.config/tessarune/ (or beside itself for a portable
# copy), and the installed command-line tool finding the installed set file from an empty
# folder, also after the prefix has been moved.
# usage: install_tree_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$(readlink -f "$1")
version=$2
top=$(cd "$(dirname "$0")/../.." && pwd)
source "$top/tests/support/virtual_display.sh"
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    stop_virtual_display
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

files=(bin/tessarune bin/tessarune-cli share/tessarune/MSG.dll share/applications/tessarune.desktop
       share/icons/hicolor/48x48/apps/tessarune.png share/icons/hicolor/128x128/apps/tessarune.png
       share/icons/hicolor/256x256/apps/tessarune.png share/icons/hicolor/scalable/apps/tessarune.svg
       share/man/man1/tessarune.1 share/man/man1/tessarune-cli.1
       share/bash-completion/completions/tessarune-cli share/metainfo/org.tessarune.tessarune.metainfo.xml
       share/mime/packages/tessarune.xml)
for f in "${files[@]}"; do
    [ -f "$prefix/$f" ] || fail "$f is not installed"
done
[ -x "$prefix/bin/tessarune" ] && [ -x "$prefix/bin/tessarune-cli" ] || fail "the programs are not executable"
cmp -s "$top/data/MSG.dll" "$prefix/share/tessarune/MSG.dll" || fail "the installed MSG.dll differs from data/MSG.dll"

# The desktop entry.
desktop=$prefix/share/applications/tessarune.desktop
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate warns: $report"
for line in 'Exec=tessarune %f' 'Icon=tessarune' 'Categories=Graphics;2DGraphics;' \
            'Name=Tessarune' 'Name[ja]=テッサルーン'; do
    grep -qxF "$line" "$desktop" || fail "the desktop entry lacks '$line'"
done
# Every picture format the program reads, art text and set files, in the entry and in the
# metadata software centres read.
metainfo=$prefix/share/metainfo/org.tessarune.tessarune.metainfo.xml
for type in image/jpeg image/bmp image/png image/gif image/webp image/tiff image/x-portable-anymap \
            image/x-portable-bitmap image/x-portable-graymap image/x-portable-pixmap text/plain \
            application/x-tessarune-set; do
    grep -qE "^MimeType=(.*;)?${type//\//\\/};" "$desktop" || fail "the desktop entry's MimeType lacks $type"
    [ "$type" = text/plain ] || grep -qF "<mediatype>$type</mediatype>" "$metainfo" \
        || fail "the metainfo does not provide $type"
done

# The AppStream metadata: valid, launching the desktop entry, with this version's release.
report=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || fail "appstreamcli validate: $report"
grep -q '^[EWIP]:' <<<"$report" && fail "appstreamcli validate reports: $report"
grep -qF '<launchable type="desktop-id">tessarune.desktop</launchable>' "$metainfo" || fail "the metainfo launches no tessarune.desktop"
grep -qE "<release version=\"$version\" date=\"[0-9]{4}-[0-9]{2}-[0-9]{2}\"/>" "$metainfo" \
    || fail "the metainfo has no release $version with its date"

# A set file is known by its first line whatever its name; a Windows library named .dll, or
# plain text, is not taken for one.
mkdir -p "$work/mimedata/mime/packages" "$work/kinds"
cp "$prefix/share/mime/packages/tessarune.xml" "$work/mimedata/mime/packages/"
report=$(update-mime-database "$work/mimedata/mime" 2>&1) || fail "update-mime-database refuses the set files' type: $report"
cp "$top/data/MSG.dll" "$work/kinds/MSG.dll"
printf '0,a,,,,,,,,\r\n1,b,,,,,,,,\r\n' >"$work/kinds/table"
printf 'MZ\x90\x00\x03\x00\x00\x00' >"$work/kinds/library.dll"
printf '0,1\n2,3\n' >"$work/kinds/numbers"
for c in MSG.dll:application/x-tessarune-set table:application/x-tessarune-set \
         library.dll:application/x-ms-dos-executable numbers:text/plain; do
    kind=$(XDG_DATA_HOME=$work/mimedata gio info -a standard::content-type "$work/kinds/${c%%:*}" 2>/dev/null \
           | sed -n 's/^ *standard::content-type: //p')
    [ "$kind" = "${c#*:}" ] || fail "${c%%:*} is taken for '$kind', not ${c#*:}"
done

# The window, installed into a prefix its user owns (cmake --install --prefix ~/.local), run
# as that ordinary user in an empty folder: its settings go to ~/.config/tessarune/ (or
# $XDG_CONFIG_HOME/tessarune/), never beside the program, unless a settings file is there
# already (a portable copy), which is then used and nothing is made in the config folder.
chmod 755 "$work"
mkdir -p "$work/user/home/empty" "$work/user/runtime"
chmod 700 "$work/user/runtime"
user_prefix=$work/user/home/.local
cp -a "$prefix" "$user_prefix"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    chown -R 65534:65534 "$work/user"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
# A sanitizer build's options reach the user's program too, although its environment is
# emptied: its suppression files are copied where the user can read them.
sanitizer_env=()
for name in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
    value=${!name:-}
    [ -n "$value" ] || continue
    if [[ $value =~ suppressions=([^:]*) ]]; then
        cp "${BASH_REMATCH[1]}" "$work/$name.supp"
        chmod 644 "$work/$name.supp"
        value=${value/suppressions=${BASH_REMATCH[1]}/suppressions=$work/$name.supp}
    fi
    sanitizer_env+=("$name=$value")
done
start_virtual_display "$work" || fail "no virtual X server"
# run_window [NAME=VALUE...]: starts the installed window as the user in the empty folder with
# these variables, waits for it and closes it with 終了(&X).
run_window() {
    (cd "$work/user/home/empty" && exec "${as_user[@]}" env -i HOME="$work/user/home" PATH=/usr/bin:/bin \
        LANG=C.UTF-8 XDG_RUNTIME_DIR="$work/user/runtime" DISPLAY="$display" QT_QPA_PLATFORM=xcb \
        "${sanitizer_env[@]}" "$@" "$user_prefix/bin/tessarune") &
    app_pid=$!
    wait_for_window "$app_pid" || fail "the window did not open (an error box at start-up keeps it back)"
    DISPLAY=$display xdotool windowfocus --sync "$window" key --clearmodifiers alt+x
    for _ in $(seq 100); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$app_pid" 2>/dev/null && fail "the program did not close"
    local status=0
    wait "$app_pid" || status=$?
    app_pid=""
    [ "$status" -eq 0 ] || fail "the program ended with status $status"
}
default_settings=4d53472e646c6c0d0a300d0a300d0a0d0a0d0a
bytes_of() { od -An -tx1 "$1" | tr -d ' \n'; }
run_window
ini=$work/user/home/.config/tessarune/tessarune.ini
[ -f "$ini" ] || fail "the user's window wrote no ~/.config/tessarune/tessarune.ini"
[ "$(bytes_of "$ini")" = "$default_settings" ] || fail "the user's settings file is not the default one"
[ ! -e "$user_prefix/bin/tessarune.ini" ] || fail "the settings were written beside the installed program"
[ -z "$(ls -A "$work/user/home/empty")" ] || fail "the window wrote into the working folder: $(ls -A "$work/user/home/empty")"
rm -r "$work/user/home/.config"

run_window XDG_CONFIG_HOME="$work/user/home/cfg"
[ "$(bytes_of "$work/user/home/cfg/tessarune/tessarune.ini")" = "$default_settings" ] \
    || fail "the settings did not go to \$XDG_CONFIG_HOME/tessarune/"
[ ! -e "$work/user/home/.config" ] && [ ! -e "$user_prefix/bin/tessarune.ini" ] \
    || fail "with \$XDG_CONFIG_HOME set, settings were written elsewhere too"

portable='MSG.dll\r\n0\r\n1\r\n\r\n1\r\n'
printf "$portable" >"$user_prefix/bin/tessarune.ini"
[ -z "${as_user[*]}" ] || chown 65534:65534 "$user_prefix/bin/tessarune.ini"
rm -r "$work/user/home/cfg"
run_window
[ "$(cat "$user_prefix/bin/tessarune.ini")" = "$(printf "$portable")" ] || fail "the portable copy's settings file changed"
[ ! -e "$work/user/home/.config" ] || fail "a portable copy wrote settings into ~/.config"
stop_virtual_display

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
