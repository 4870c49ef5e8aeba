#!/usr/bin/env bash
# Builds the Debian package, installs it with apt, and uses the installed program as an
# ordinary user made for the test, in an empty folder of that user: tessarune-cli converts
# a picture with the installed set file, and the window starts under a virtual X server and
# writes its settings to the user's ~/.config/tessarune/. Then the package and the user are
# removed again. Needs root; without it the test is skipped (exit 77) and says why.
# usage: debian_package_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$(readlink -f "$1")
version=$2
top=$(cd "$(dirname "$0")/../.." && pwd)
source "$top/tests/support/virtual_display.sh"

skip() { echo "skipped: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }
[ "$(id -u)" -eq 0 ] || skip "installing a Debian package needs root"
if dpkg-query -W -f='${Status}' tessarune 2>/dev/null | grep -q "install ok installed"; then
    skip "a tessarune package is installed on this machine already; the test does not replace it"
fi

work=$(mktemp -d)
chmod 755 "$work"
user=tsr-test-$$
installed=""
xvfb_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    stop_virtual_display
    if [ -n "$installed" ]; then
        DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq -o DPkg::Lock::Timeout=300 tessarune >/dev/null 2>&1 || true
    fi
    id "$user" >/dev/null 2>&1 && userdel "$user" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The package: named after the version and the machine's architecture, depending on the
# libraries found by dpkg-shlibdeps and on the fonts.
(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null) || fail "cpack -G DEB failed"
deb=$work/package/tessarune_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb") made; found: $(ls "$work/package")"
depends=$(dpkg-deb -f "$deb" Depends)
for package in fonts-ipafont-gothic fonts-ipafont-mincho libqt6widgets6 libjpeg62-turbo libfreetype6 libc6; do
    grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "the package does not depend on $package: $depends"
done
contents=$(dpkg-deb -c "$deb")
for f in /usr/share/tessarune/MSG.dll /usr/share/metainfo/org.tessarune.tessarune.metainfo.xml \
         /usr/share/mime/packages/tessarune.xml /usr/share/applications/tessarune.desktop; do
    grep -q " \.$f\$" <<<"$contents" || fail "the package holds no $f"
done

installed=yes
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=300 "$deb" >/dev/null \
    || fail "apt-get install of the package failed"
for f in /usr/bin/tessarune /usr/bin/tessarune-cli /usr/share/tessarune/MSG.dll /usr/share/applications/tessarune.desktop; do
    [ -f "$f" ] || fail "$f is not installed"
done

# An ordinary user with a home in the work folder; the pictures lie outside the folder the
# user works in, which is empty.
useradd --home-dir "$work/home" --create-home --shell /bin/sh "$user"
home=$work/home
mkdir -p "$work/pics"
QT_QPA_PLATFORM=offscreen "$build/make-sample-picture" "$work/pics" >/dev/null
chmod -R a+rX "$work/pics"
as_user() {
    setpriv --reuid="$user" --regid="$user" --init-groups \
        env -i HOME="$home" USER="$user" PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"
}
as_user mkdir "$home/empty"

as_user sh -c "cd '$home/empty' && tessarune-cli convert --seed 3 --block 16 -o art.txt '$work/pics/sample.jpg'" \
    || fail "tessarune-cli convert failed for the user"
"$build/tessarune-cli" convert --set "$top/data/MSG.dll" --seed 3 --block 16 -o "$work/expected.txt" "$work/pics/sample.jpg"
cmp -s "$work/expected.txt" "$home/empty/art.txt" || fail "the user's art differs from the art made with data/MSG.dll"
as_user rm "$home/empty/art.txt"

# A drawn export with no session's runtime folder (none is set here, as under su or cron):
# standard error carries nothing but the program's own messages (none), and the private
# folder it made for drawing is gone afterwards.
as_user mkdir "$home/tmp"
as_user sh -c "cd '$home/empty' && TMPDIR='$home/tmp' tessarune-cli convert --seed 3 --format png -o art.png \
    '$work/pics/sample.jpg' 2> '$home/err.txt'" || fail "tessarune-cli convert --format png failed for the user"
[ ! -s "$home/err.txt" ] || fail "tessarune-cli wrote to standard error: $(cat "$home/err.txt")"
[ -z "$(ls -A "$home/tmp")" ] || fail "tessarune-cli left $(ls -A "$home/tmp") in its temporary folder"
as_user rm -r "$home/empty/art.png" "$home/err.txt" "$home/tmp"

# The window under a virtual X server, started by the user in the empty folder.
start_virtual_display "$work" || fail "no virtual X server"
(cd "$home/empty" && exec setpriv --reuid="$user" --regid="$user" --init-groups \
    env -i HOME="$home" USER="$user" PATH=/usr/bin:/bin LANG=C.UTF-8 DISPLAY="$display" QT_QPA_PLATFORM=xcb \
    tessarune) &
app_pid=$!
wait_for_window "$app_pid" || fail "the window did not open (an error box at start-up keeps it back)"

ini=$home/.config/tessarune/tessarune.ini
[ -f "$ini" ] || fail "no settings file in the user's ~/.config/tessarune/"
[ "$(od -An -tx1 "$ini" | tr -d ' \n')" = "4d53472e646c6c0d0a300d0a300d0a0d0a0d0a" ] || fail "the settings file is not the default one"
[ "$(stat -c %U "$ini")" = "$user" ] || fail "the settings file does not belong to the user"
[ ! -e /usr/bin/tessarune.ini ] || fail "a settings file was written beside the installed program"
[ -z "$(ls -A "$home/empty")" ] || fail "the window wrote into the working folder: $(ls -A "$home/empty")"

DISPLAY=$display xdotool windowfocus --sync "$window" key --clearmodifiers alt+x
for _ in $(seq 100); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
status=0
kill -0 "$app_pid" 2>/dev/null && fail "the program did not close"
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "the program ended with status $status"

DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq -o DPkg::Lock::Timeout=300 tessarune >/dev/null || fail "apt-get remove failed"
installed=""
[ ! -e /usr/bin/tessarune ] || fail "/usr/bin/tessarune is still there after the removal"
echo "package $(basename "$deb") installed, used as an ordinary user and removed"
