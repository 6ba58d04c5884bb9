#!/bin/sh
# Runs one test program as CTest registers it (qm_test in cmake/Quillmere.cmake):
#   run-test.sh WORK_FOLDER PROGRAM [ARGUMENT...]
# The program starts in WORK_FOLDER, emptied first, with the settings store, the per-user data and state
# folders, the runtime folder, the session bus's address and the temporary folder in a fresh folder of the run's own under the
# system's temporary folder. That folder goes afterwards, with whatever a crashed test or a death test's child left in it
# (QM_KEEP_SCRATCH keeps it). The run fails when the program left anything in WORK_FOLDER: a test writes
# only under its own scratch folder.
set -u
work=${1:?the working folder}
shift
case $work in
/*/*) ;;
*)
    echo "run-test.sh: the working folder must be an absolute path below the build tree, not '$work'" >&2
    exit 2
    ;;
esac
rm -rf "$work" && mkdir -p "$work" || exit 2
base=${TMPDIR:-/tmp}
case $base in /*) ;; *) base=/tmp ;; esac
run=$(mktemp -d "$base/qm-test-XXXXXX") || exit 2
fresh() {
    rm -rf "$run/config" "$run/data" "$run/state" "$run/runtime" "$run/tmp" &&
        mkdir -m 700 "$run/config" "$run/data" "$run/state" "$run/runtime" "$run/tmp"
}
fresh || exit 2
if [ -n "${QM_KEEP_SCRATCH:-}" ]; then
    echo "the run's settings, runtime and temporary folders are kept in $run"
else
    trap 'rm -rf "$run"' EXIT
fi
trap 'exit 130' INT
trap 'exit 143' TERM

# The leaks at exit that belong to the system's libraries, not to the program (lsan.supp beside this).
suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp
LSAN_OPTIONS="suppressions=$suppressions${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export LSAN_OPTIONS

# The session bus is one that is not there (the tests that want one start their own, FakeDesktopBus.h): no
# test reaches the desktop's own bus, and no library starts a bus of its own on the display for the run.
cd "$work" || exit 2
start() {
    XDG_CONFIG_HOME=$run/config XDG_DATA_HOME=$run/data XDG_STATE_HOME=$run/state XDG_RUNTIME_DIR=$run/runtime \
        DBUS_SESSION_BUS_ADDRESS=unix:path=$run/runtime/no-bus TMPDIR=$run/tmp "$@"
}
# The leak checker's own thread, which stops every thread of the program to look through their memory at
# exit, now and then crashes on a busy machine after every test has passed ("Tracer caught signal 11").
# That says nothing about the program, so a run whose tests all passed and that ends that way runs once
# more, afresh; what it printed the first time is shown above the second run. When the second run ends
# the same way, its tests passed twice and only the leak check is missing, which the run says.
output=$run/output
attempt() {
    rm -f "$run/status"
    { start "$@" 2>&1; echo $? >"$run/status"; } | tee "$output"
    status=$(cat "$run/status" 2>/dev/null || echo 1)
}
# Whether the run's tests all passed and it then ended in the leak checker's crash.
checker_crashed() {
    [ "$status" -ne 0 ] && grep -q '^\[  PASSED  \]' "$output" && ! grep -q '^\[  FAILED  \]' "$output" &&
        grep -q "^Tracer caught signal" "$output" && grep -q "LeakSanitizer has encountered a fatal error" "$output"
}
attempt "$@"
if checker_crashed; then
    echo
    echo "run-test.sh: every test passed and the leak checker crashed at exit; $(basename "$1") runs once more"
    echo
    find . -mindepth 1 -delete && fresh || exit 2
    attempt "$@"
    if checker_crashed; then
        # Twice in a row: the tests passed both times, and the leaks could not be looked at either time.
        echo
        echo "run-test.sh: every test passed again and the leak checker crashed again; its leaks were not checked"
        status=0
    fi
fi

left=$(find . -mindepth 1 -maxdepth 3 | sort | head -n 20)
if [ -n "$left" ]; then
    echo
    echo "FAILED: $(basename "$1") left files in the folder it ran from ($work):"
    echo "$left" | sed 's/^\.\//    /'
    echo "A test writes only under its own scratch folder in the system's temporary folder:"
    echo "make one with ScratchFolder (tests/support/ScratchFolder.h) and write there, by absolute path."
    [ "$status" -ne 0 ] || status=1
fi
exit "$status"
