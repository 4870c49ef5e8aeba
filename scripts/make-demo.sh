#!/usr/bin/env bash
# Fills the demo folder: the default set file "MSG.dll" and a sample picture (sample.bmp and
# sample.jpg, drawn by the project's own program). Files already there are kept, so the
# user's art and settings survive a rebuild.
# usage: scripts/make-demo.sh BUILD_DIR DEMO_DIR
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$1
demo=$2
mkdir -p "$demo"
[ -e "$demo/MSG.dll" ] || cp "$top/data/MSG.dll" "$demo/MSG.dll"
if [ ! -e "$demo/sample.bmp" ] || [ ! -e "$demo/sample.jpg" ]; then
    cmake --build "$build" --target make-sample-picture >/dev/null
    "$build/make-sample-picture" "$demo"
fi
