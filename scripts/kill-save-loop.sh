#!/bin/bash
# Kills tessarune-cli with SIGKILL at random moments of a save, again and again, and counts
# what a real user would find afterwards: the output whole (its old bytes or its new ones) or
# truncated, and the temporary files left beside it. After the loop one more save must clear
# every temporary file the killed runs left. Exits 1 when a file was truncated, when the
# temporary files of killed runs piled up (each save clears those before it) or one outlived
# that last save.
#
# usage: scripts/kill-save-loop.sh TESSARUNE_CLI [SECONDS]   (default 3 seconds)

set -u
cli=${1:?usage: kill-save-loop.sh TESSARUNE_CLI [SECONDS]}
seconds=${2:-3}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# An art of about 8 MB whose front trim keeps every line whole (its first line is the short
# line that marks the rest to keep): the save writes it all, long enough for kills to land
# inside the write.
line=$(printf '%.0s\x88\xea' $(seq 1 100))
{ printf '\x88\xea\r\n'; yes "$line"$'\r' | head -n 40000; } > art.txt
printf 'the old file\r\n' > out.txt
old=$(sha256sum < out.txt)
# One whole run, timed: the kills land at random moments within that time.
start=$(date +%s%N)
"$cli" trim front -o new.txt art.txt || exit 1
duration=$((($(date +%s%N) - start) / 1000000 + 1))
cmp -s art.txt new.txt || { echo "kill-save-loop: the front trim did not keep the art whole"; exit 1; }
new=$(sha256sum < new.txt)
rm new.txt

runs=0
saved=0
truncated=0
left=0
leftBy=0
end=$((SECONDS + seconds))
while [ "$SECONDS" -lt "$end" ]; do
    "$cli" trim front -o out.txt art.txt &
    pid=$!
    # A moment from the start of the run to its end (a whole run took $duration ms).
    delay=$((RANDOM % duration))
    sleep "$((delay / 1000)).$(printf '%03d' $((delay % 1000)))"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    runs=$((runs + 1))
    sum=$(sha256sum < out.txt)
    if [ "$sum" = "$new" ]; then
        saved=$((saved + 1))
    elif [ "$sum" != "$old" ]; then
        truncated=$((truncated + 1))
    fi
    count=$(find . -maxdepth 1 -name '.out.txt.tessarune-*.tmp' | wc -l)
    [ "$count" -gt 0 ] && leftBy=$((leftBy + 1))
    # Each save clears what the killed runs before it left: never more than one at a time.
    left=$((left > count ? left : count))
    # Each next run starts from the old file, so a kill during the write shows.
    printf 'the old file\r\n' > out.txt
done

"$cli" trim front -o out.txt art.txt || exit 1
remaining=$(find . -maxdepth 1 -name '.out.txt.tessarune-*.tmp' | wc -l)
echo "kill-save-loop: $runs runs killed within a run of $duration ms, $saved saved before the kill," \
    "$truncated truncated files, $leftBy left a temporary file (at most $left at a time), $remaining left after a save"
[ "$truncated" -eq 0 ] && [ "$left" -le 1 ] && [ "$remaining" -eq 0 ] && [ "$(sha256sum < out.txt)" = "$new" ]
