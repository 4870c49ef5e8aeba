#!/usr/bin/env bash
# Prints art documents through a real CUPS spooler and checks what it received and made.
#
# usage: tests/print/print_spool_test.sh APP_TESTS
#        tests/print/print_spool_test.sh --run COMMAND [ARG...]
#   APP_TESTS  the built app_tests program
#   --run      runs COMMAND instead of the tests, with the same queue as its default printer
#              and the same environment (a benchmark that prints, say)
#
# Needs cups, printer-driver-cups-pdf and poppler-utils (scripts/install-deps.sh --test
# installs them; this script installs nothing). Starts a private cupsd (its own
# configuration, spool and socket in a temporary folder, so a CUPS already running on the
# machine is neither used nor disturbed), adds a cups-pdf queue as its default printer, runs
# the PrintingPageSpool tests of APP_TESTS against it, then stops the cupsd and removes
# everything it made. cups-pdf reads its settings from /etc/cups/cups-pdf-NAME.conf only: the
# cupsd runs in a mount namespace of its own where a private folder stands over /etc/cups, so
# nothing is written under /etc and a killed run leaves nothing behind there. Exits non-zero
# when a check fails. Needs root, as cupsd, the cups-pdf backend and the mount namespace do.
set -euo pipefail

command=()
if [[ $# -ge 2 && "$1" == --run ]]; then
    shift
    command=("$@")
elif [[ $# -ne 1 || ! -x "$1" ]]; then
    echo "usage: $0 APP_TESTS | --run COMMAND [ARG...]" >&2
    exit 2
else
    command=("$(realpath "$1")" --gtest_filter='PrintingPageSpool.*')
fi
queue=TessaruneSpoolTest
instance=tessarune-spool-test

if [[ $(id -u) -ne 0 ]]; then
    echo "print spool test: needs root (cupsd and the cups-pdf backend run as root)" >&2
    exit 1
fi

missing=()
for tool in cupsd lpadmin lpstat pdfinfo pdftoppm pdftotext unshare; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
[[ -x /usr/lib/cups/backend/cups-pdf ]] || missing+=(cups-pdf)
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
[[ -f "$ppd" ]] || missing+=("$ppd")
if [[ ${#missing[@]} -gt 0 ]]; then
    echo "print spool test: missing ${missing[*]}; scripts/install-deps.sh --test installs them" >&2
    exit 1
fi

work=$(mktemp -d -t tessarune-print.XXXXXX)
chmod 711 "$work"
cupsdPid=
cleanup() {
    if [[ -n "$cupsdPid" ]]; then
        kill "$cupsdPid" 2>/dev/null || true
        wait "$cupsdPid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/etc/ppd" "$work/etc-cups" "$work/spool/tmp" "$work/cache" "$work/state" "$work/log" "$work/out"
# What cups-pdf reads as /etc/cups/cups-pdf-$instance.conf inside the cupsd's namespace.
printf 'Out %s\nAnonDirName %s\nSpool %s\nLog %s\n' "$work/out" "$work/out" "$work/cups-pdf" "$work/log" \
    >"$work/etc-cups/cups-pdf-$instance.conf"
chmod 755 "$work/etc-cups"
chmod 644 "$work/etc-cups/cups-pdf-$instance.conf"
cat >"$work/etc/cups-files.conf" <<CONF
ServerRoot $work/etc
RequestRoot $work/spool
TempDir $work/spool/tmp
CacheDir $work/cache
StateDir $work/state
ErrorLog $work/log/error_log
AccessLog $work/log/access_log
PageLog $work/log/page_log
Printcap $work/state/printcap
User lp
Group lp
SystemGroup root
CONF
cat >"$work/etc/cupsd.conf" <<CONF
LogLevel info
Listen $work/cups.sock
Browsing No
WebInterface No
PreserveJobFiles Yes
PreserveJobHistory Yes
# Write each job's control file at once, not up to 30 seconds later.
DirtyCleanInterval 0
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
chmod 644 "$work/etc/cupsd.conf" "$work/etc/cups-files.conf"

# The mount is private to the namespace and goes away with the cupsd.
unshare --mount --propagation private sh -c 'mount --bind "$1" /etc/cups && exec cupsd -f -c "$2" -s "$3"' \
    sh "$work/etc-cups" "$work/etc/cupsd.conf" "$work/etc/cups-files.conf" &
cupsdPid=$!
export CUPS_SERVER="$work/cups.sock"
# A busy machine may take a while: poll for up to a minute.
for _ in $(seq 600); do
    [[ -S "$CUPS_SERVER" ]] && lpstat -r >/dev/null 2>&1 && break
    kill -0 "$cupsdPid" 2>/dev/null || break
    sleep 0.1
done
if ! lpstat -r >/dev/null 2>&1; then
    echo "print spool test: cupsd did not start within a minute" >&2
    cat "$work/log/error_log" >&2 || true
    exit 1
fi
# lpadmin warns that PPD files are deprecated; only its failure matters here.
if ! added=$(lpadmin -p "$queue" -E -v "cups-pdf:/$instance" -P "$ppd" 2>&1) || ! lpadmin -d "$queue"; then
    echo "print spool test: cannot add the queue: $added" >&2
    exit 1
fi

status=0
TESSARUNE_PRINT_SPOOL="$work/spool" TESSARUNE_PRINT_OUTPUT="$work/out" QT_QPA_PLATFORM=offscreen \
    "${command[@]}" || status=$?
if [[ $status -ne 0 ]]; then
    echo "print spool test: failed; the spooler's log follows" >&2
    tail -n 50 "$work/log/error_log" >&2 || true
fi
exit $status
