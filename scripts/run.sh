#!/usr/bin/env bash
# Builds Tessarune and starts it in the demo folder, which holds the default set file
# "MSG.dll" and a sample picture.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARUNE_TESTS=OFF >/dev/null
cmake --build "$top/build" --target tessarune tessarune-cli make-sample-picture
"$top/scripts/make-demo.sh" "$top/build" "$top/demo"
cd "$top/demo"
exec "$top/build/tessarune"
