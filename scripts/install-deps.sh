#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when any is missing.
# Usage: scripts/install-deps.sh [--test]   (--test adds what only the tests need)
set -euo pipefail

# qt6-image-formats-plugins: WebP and TIFF pictures for the command line; qt6-translations-l10n:
# Qt's own dialogs (files, folders, printing) in Japanese like the rest of the window; libtsan2: the
# ThreadSanitizer run of the tests (it comes with g++ too); bsdutils: script, which gives the
# command line's terminal tests a terminal; appstream, shared-mime-info and libglib2.0-bin:
# the installed tree's test validates the AppStream metadata and asks the MIME database what a
# set file is.
packages=(g++ cmake ninja-build pkg-config qt6-base-dev libjpeg62-turbo-dev libfreetype-dev
          libfontconfig-dev libcups2-dev fonts-ipafont-gothic fonts-ipafont-mincho qt6-image-formats-plugins
          qt6-translations-l10n)
if [ "${1:-}" = "--test" ]; then
    packages+=(libgtest-dev xvfb xdotool libjpeg-turbo-progs cups printer-driver-cups-pdf poppler-utils
               clang libclang-rt-14-dev python3 desktop-file-utils man-db groff-base dpkg-dev file
               util-linux bsdutils passwd qt6-qpa-plugins libtsan2 appstream shared-mime-info
               libglib2.0-bin)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=""
    [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
