#!/bin/bash
# Kills tessarune-cli with SIGKILL at random moments of a save, again and again, and counts
# what a real user would find afterwards: the output whole (its old bytes or its new ones) or
# truncated, and the temporary files left beside it. After the loop one more save must clear
# every temporary file the killed runs left. Exits 1 when a file was truncated or a
# temporary file outlived that last save.
#
# usage: scripts/kill-save-loop.sh TESSARUNE_CLI [SECONDS]   (default 3 seconds)

set -u
cli=${1:?usage: kill-save-loop.sh TESSARUNE_CLI [SECONDS]}
seconds=${2:-3}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# An art of about 8 MB whose front trim keeps every line whole: the save writes it all, long
# enough for kills to land inside the write.
line=$(printf '%.0s\x88\xea' $(seq 1 100))
yes "$line"$'\r' | head -n 40000 > art.txt
printf 'the old file\r\n' > out.txt
old=$(sha256sum < out.txt)
"$cli" trim front -o new.txt art.txt || exit 1
new=$(sha256sum < new.txt)
rm new.txt

runs=0
truncated=0
left=0
end=$((SECONDS + seconds))
while [ "$SECONDS" -lt "$end" ]; do
    "$cli" trim front -o out.txt art.txt &
    pid=$!
    # A moment between 0 and about 60 ms: from before the file is read to after it is saved.
    sleep "0.0$((RANDOM % 6))$((RANDOM % 10))"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    runs=$((runs + 1))
    sum=$(sha256sum < out.txt)
    if [ "$sum" != "$old" ] && [ "$sum" != "$new" ]; then
        truncated=$((truncated + 1))
    fi
    count=$(find . -maxdepth 1 -name '.out.txt.tessarune-*.tmp' | wc -l)
    left=$((left > count ? left : count))
    # Each next run starts from the old file, so a kill during the write shows.
    printf 'the old file\r\n' > out.txt
done

"$cli" trim front -o out.txt art.txt || exit 1
remaining=$(find . -maxdepth 1 -name '.out.txt.tessarune-*.tmp' | wc -l)
echo "kill-save-loop: $runs runs killed, $truncated truncated files, at most $left temporary files between runs, $remaining left after a save"
[ "$truncated" -eq 0 ] && [ "$remaining" -eq 0 ] && [ "$(sha256sum < out.txt)" = "$new" ]
