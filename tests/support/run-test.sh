#!/bin/sh
# Runs one test program as CTest registers it (qm_test in cmake/Quillmere.cmake):
#   run-test.sh WORK_FOLDER PROGRAM [ARGUMENT...]
# The program starts in WORK_FOLDER, emptied first, with the settings store, the per-user data and state
# folders, the runtime folder, the session bus's address and the temporary folder in a fresh folder of the run's own under the
# system's temporary folder. That folder goes afterwards, with whatever a crashed test or a death test's child left in it
# (QM_KEEP_SCRATCH keeps it). The run fails when the program left anything in WORK_FOLDER: a test writes
# only under its own scratch folder. A run that picks its tests with a filter (--gtest_filter or
# GTEST_FILTER) fails when the filter picked none, as a renamed test would leave it: it would pass on nothing.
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
mkdir -m 700 "$run/config" "$run/data" "$run/state" "$run/runtime" "$run/tmp" || exit 2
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
# The leak checker looks through the blocks a thread gets for the thread-locals of a library loaded at run
# time (the graphics driver's) as it learns of them, and it takes a block that starts 16 bytes past a page
# for one laid out by an old C library, reading the block's bounds from the 16 bytes before it. Here those
# are the allocator's own header, so the scan starts near address zero and kills the checker at exit
# ("Tracer caught signal 11") now and then. The blocks are ordinary heap blocks that the thread's own table
# points to, so the checker still reaches what they hold without looking at them apart.
ASAN_OPTIONS="intercept_tls_get_addr=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export ASAN_OPTIONS

# With a filter, GoogleTest's report of the run says how many tests ran.
report=
filtered=${GTEST_FILTER:+yes}
for argument in "$@"; do
    case $argument in
    --gtest_filter=*) filtered=yes ;;
    --gtest_output=*) filtered= report=given ;;
    esac
done
if [ -n "$filtered" ] && [ -z "$report" ]; then
    report=$run/report.json
    set -- "$@" "--gtest_output=json:$report"
else
    report=
fi

# The session bus is one that is not there (the tests that want one start their own, FakeDesktopBus.h): no
# test reaches the desktop's own bus, and no library starts a bus of its own on the display for the run.
cd "$work" || exit 2
XDG_CONFIG_HOME=$run/config XDG_DATA_HOME=$run/data XDG_STATE_HOME=$run/state XDG_RUNTIME_DIR=$run/runtime \
    DBUS_SESSION_BUS_ADDRESS=unix:path=$run/runtime/no-bus TMPDIR=$run/tmp "$@"
status=$?

if [ -n "$report" ] && [ "$status" -eq 0 ]; then
    ran=$(grep -c '"status": "RUN"' "$report" 2>/dev/null)
    if [ "${ran:-0}" -eq 0 ]; then
        echo
        echo "FAILED: $(basename "$1") ran no test: its filter (${GTEST_FILTER:-$(printf '%s\n' "$@" |
            sed -n 's/^--gtest_filter=//p')}) matches none. Name tests that are there."
        status=1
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
