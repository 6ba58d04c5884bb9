#!/bin/sh
# The Debian package as a user meets it, made from this build's install rules and installed into a scratch
# root with dpkg (its --root, with the maintainer scripts run against that root):
#   install-test.sh BUILD_FOLDER SOURCE_FOLDER
# - the installed command starts the design program, from the user's home (which has a folder named data of
#   its own), with the install folder read-only: run as an unprivileged user, on a private X display;
# - it opens a garden under the user's folder, saves it (CTRL+S) and quits from the File menu; its log and
#   settings are the user's, and nothing in the install folder changed;
# - the package passes the checks of packaging/check-package, with the document just saved;
# - a crash of the installed program (Ctrl+F1 with -crashtest), run by root with the package's folders
#   writable to it, changes nothing in them: the log, the crash files and the crash reporter's archive,
#   which holds the log, are in that user's state folder;
# - removing the package runs the clean-up tool, which removes what an earlier version run with a writable
#   install folder left there (a log, art previews) and reports nothing when it ends as it should; dpkg
#   finds no folder of the package that is not empty; then no file of the package is left, and the user's
#   files are untouched.
# Everything is made in a scratch folder of its own and removed afterwards; the processes it starts are
# ended by their ids.
set -eu
build=${1:?the build folder}
source=${2:?the source folder}
say() { echo "install-test: $*"; }
fail() {
    echo "install-test: FAILED: $*" >&2
    exit 1
}

# An unprivileged user runs the program. Run as root, that is nobody, who must be able to reach the scratch
# folder: the temporary folder that run-test.sh gives is its own user's alone, so the system's is used.
base=${TMPDIR:-/tmp}
as_user=""
if [ "$(id -u)" -eq 0 ]; then
    as_user="setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env --"
    $as_user test -x "$base" 2>/dev/null || base=/tmp
fi
scratch=$(mktemp -d "$base/qm-package-XXXXXX")
chmod 755 "$scratch"
xvfb_pid=""
program_pid=""
finish() {
    status=$?
    [ -z "$program_pid" ] || kill "$program_pid" 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    # A read-only install folder left by a failure must be writable again to go.
    [ ! -d "$scratch/root/usr" ] || chmod -R u+w "$scratch/root/usr" 2>/dev/null || true
    if [ -n "${QM_KEEP_SCRATCH:-}" ]; then
        echo "install-test: kept the scratch folder $scratch"
    else
        rm -rf "$scratch"
    fi
    exit "$status"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Polls a condition for up to a number of seconds.
wait_for() {
    seconds=$1
    shift
    tries=$((seconds * 4))
    while [ "$tries" -gt 0 ]; do
        if "$@"; then
            return 0
        fi
        sleep 0.25
        tries=$((tries - 1))
    done
    return 1
}

# The package, compressed quickly: the test unpacks it at once.
say "making the package"
cpack --config "$build/CPackConfig.cmake" -B "$scratch/cpack" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip \
    >"$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log"; fail "cpack could not make the package"; }
package=$(ls "$scratch"/cpack/quillmere_*.deb)

# An empty system for dpkg: its database and nothing else. Without root, fakeroot stands in for it.
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers" "$root/var/log"
: >"$root/var/lib/dpkg/status"
: >"$root/var/lib/dpkg/available"
dpkg_in_root() {
    if [ "$(id -u)" -eq 0 ]; then
        PATH="$PATH:/usr/sbin:/sbin" dpkg --root="$root" --log="$root/var/log/dpkg.log" \
            --force-script-chrootless --force-depends "$@"
    else
        PATH="$PATH:/usr/sbin:/sbin" fakeroot dpkg --root="$root" --log="$root/var/log/dpkg.log" \
            --force-script-chrootless --force-depends --force-not-root "$@"
    fi
}
say "installing into $root"
dpkg_in_root --install "$package" >"$scratch/install.log" 2>&1 || { cat "$scratch/install.log"; fail "dpkg could not install the package"; }
programs=$root/usr/lib/quillmere
folder=$root/usr/share/quillmere
[ -x "$root/usr/bin/quillmere" ] || fail "the package has no quillmere command"
[ -f "$folder/data/default/default.jpg" ] || fail "the package has no data folder under /usr/share/quillmere"
[ ! -e "$programs/data" ] && [ ! -e "$programs/help" ] || fail "the package keeps data or help beside the programs"
[ -z "$(cd "$programs" && find . -name '*.png' -o -name '*.jpg' -o -name '*.wav' -o -name '*.html')" ] ||
    fail "the package keeps images, sounds or pages under /usr/lib/quillmere"
grep -qx '"Directory"=text:"/usr/share/quillmere/"' "$programs/machine.settings" ||
    fail "the machine's settings do not name /usr/share/quillmere/ as the install folder"

# The user: a home with a garden to open and a folder named data of its own.
home=$scratch/home
mkdir -p "$home/Gardens" "$home/data" "$home/.cache" "$home/runtime"
cp "$source/tests/landscape/fixtures/ground-objects.qmd" "$home/Gardens/garden.qmd"
echo "the user's own" >"$home/data/notes.txt"
chmod 700 "$home/runtime"
if [ -n "$as_user" ]; then
    chown -R nobody:nogroup "$home"
else
    # Owned by the user running the test, the installed files must be made read-only by hand.
    chmod -R a-w "$folder" "$programs"
fi
installed_before=$(cd "$folder" && find . | sort)
listing_before=$(cd "$folder" && find . -type f -exec md5sum {} + | sort)

# A private X display, and the program on it as the user would start it from the menu. The server must not
# start again when its last client leaves: the crashed program is the last, and the crash reporter it started
# connects while it goes, which fails while the server restarts.
fifo=$scratch/display
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r display_number <"$fifo" || fail "Xvfb did not start"
export DISPLAY=:$display_number
# The sanitizers of a test build report a leak of the desktop bus library the display's input code uses.
echo "leak:libdbus-1.so" >"$scratch/leaks.supp"
chmod 644 "$scratch/leaks.supp"
say "starting the installed program as $( [ -n "$as_user" ] && echo nobody || id -un ) on display $DISPLAY"
# Starts the installed command as a user would, in that user's home with its own folders, on a garden:
#   start_program RUNNER HOME LOG ARGUMENT...
# RUNNER runs the command as the user with an environment of its own, without the test run's (which
# keeps SDL on its display-less driver): "env -i" for the test's own user. The process id goes to
# program_pid.
start_program() {
    runner=$1
    user_home=$2
    output=$3
    shift 3
    (
        cd "$user_home"
        exec $runner env HOME="$user_home" PATH=/usr/bin:/bin DISPLAY="$DISPLAY" \
            XDG_CONFIG_HOME="$user_home/.config" XDG_DATA_HOME="$user_home/.local/share" \
            XDG_STATE_HOME="$user_home/.local/state" XDG_CACHE_HOME="$user_home/.cache" \
            XDG_RUNTIME_DIR="$user_home/runtime" LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null \
            LSAN_OPTIONS="suppressions=$scratch/leaks.supp" ASAN_OPTIONS="${ASAN_OPTIONS:-}" \
            "$root/usr/bin/quillmere" "$@"
    ) >"$output" 2>&1 &
    program_pid=$!
}
# Waits for the program's visible window whose title names the garden; its id goes to window.
window=""
ended() { ! kill -0 "$program_pid" 2>/dev/null; }
wait_for_window() {
    title=$1
    output=$2
    found_or_ended() {
        window=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n 1)
        [ -n "$window" ] || ended
    }
    wait_for 120 found_or_ended && [ -n "$window" ] && return 0
    cat "$output"
    ended || fail "no window showed $title within two minutes"
    status=0
    wait "$program_pid" || status=$?
    program_pid=""
    fail "the program ended with exit code $status before a window showed $title"
}
# Waits for the program to end after what was done to it, with an exit code:
#   program_ends EXIT_CODE LOG WHAT_WAS_DONE
program_ends() {
    wait_for 60 ended || fail "the program did not end after $3"
    status=0
    wait "$program_pid" || status=$?
    program_pid=""
    [ "$status" -eq "$1" ] || { cat "$2"; fail "the program ended after $3 with exit code $status, not $1"; }
}
# The program reads a shortcut's modifier from the keyboard's state when it handles the key, so CTRL is
# held a moment around the key, as a hand holds it.
press_with_ctrl() {
    xdotool windowfocus --sync "$window"
    xdotool keydown ctrl
    sleep 0.3
    xdotool key "$1"
    sleep 0.3
    xdotool keyup ctrl
}

start_program "${as_user:-env}" "$home" "$scratch/program.log" "$home/Gardens/garden.qmd"
wait_for_window garden.qmd "$scratch/program.log"
say "the program shows \"$(xdotool getwindowname "$window")\""
document=$home/Gardens/garden.qmd
before=$(stat -c %i "$document")
saved() { [ "$(stat -c %i "$document")" != "$before" ]; }
press_with_ctrl s
wait_for 60 saved || { cat "$scratch/program.log"; fail "CTRL+S did not save the garden"; }
head -n 1 "$document" | grep -q "^FileVersion=102" || fail "the saved garden does not begin with its file version"
[ -z "$as_user" ] || [ "$(stat -c %U "$document")" = nobody ] || fail "the saved garden is not the user's"
# The File menu, the first title of the menu bar, opened with the mouse; X is its Exit, typed once the
# menu's own window shows.
shown() { xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null | wc -l; }
shown_before=$(shown)
menu_open() { [ "$(shown)" -gt "$shown_before" ]; }
xdotool mousemove --window "$window" 17 9 click 1
wait_for 30 menu_open || { cat "$scratch/program.log"; fail "the File menu did not open"; }
xdotool key x
program_ends 0 "$scratch/program.log" "File, Exit"

# What the run wrote is the user's; the install folder is as the package made it.
state=$home/.local/state/Tessaly/Quillmere
grep -q "Saved $document" "$state/log.txt" || fail "the log in the user's state folder does not tell of the save"
[ -f "$home/.config/Tessaly/Quillmere/user.settings" ] || fail "the user's settings were not written"
[ "$(cat "$home/data/notes.txt")" = "the user's own" ] || fail "the user's own data folder changed"
[ "$(cd "$folder" && find . | sort)" = "$installed_before" ] || fail "the program added files to the install folder"
[ "$(cd "$folder" && find . -type f -exec md5sum {} + | sort)" = "$listing_before" ] ||
    fail "the program changed files in the install folder"
chmod -R u+w "$folder" "$programs"

# A build for debugging (the Debug tree, with the sanitizers) is not hardened as the Release build is:
# lintian says so, and tests/package/lintian-tags-debug gives the reasons. A tag without a reason fails here
# as it fails the release.
also=""
grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$build/CMakeCache.txt" || also=$source/tests/package/lintian-tags-debug
"$source/packaging/check-package" ${also:+--also "$also"} "$package" "$document" >"$scratch/check.log" 2>&1 ||
    { cat "$scratch/check.log"; fail "the package does not pass packaging/check-package"; }
say "the package passes its checks"

# A crash of the installed program run by root, with the package's folders writable to it (without root,
# by the user who owns the installed files, with them made writable): it leaves nothing new in those
# folders. The log, the crash files and the crash reporter's archive, with the log in it, are in the
# user's state folder.
crash_home=$scratch/crash-home
mkdir -p "$crash_home/Gardens" "$crash_home/runtime"
chmod 700 "$crash_home/runtime"
cp "$source/tests/landscape/fixtures/ground-objects.qmd" "$crash_home/Gardens/crash.qmd"
listing() { (cd "$1" && find . -exec stat -c '%n %s %Y' {} + | sort); }
programs_before=$(listing "$programs")
folder_before=$(listing "$folder")
say "starting the installed program as $(id -un) with -crashtest"
start_program "env -i" "$crash_home" "$scratch/crash.log" -crashtest "$crash_home/Gardens/crash.qmd"
wait_for_window crash.qmd "$scratch/crash.log"
press_with_ctrl F1
# 128 + SIGSEGV: the capture started the reporter and ended the program.
program_ends 139 "$scratch/crash.log" "CTRL+F1 with -crashtest"
crash_state=$crash_home/.local/state/Tessaly/Quillmere
archive=$crash_state/Quillmere.zip
# The reporter makes its archive as its window opens; then it is ended by its id.
reporter_pid=""
find_reporter() {
    for candidate in $(xdotool search --onlyvisible --name "." 2>/dev/null); do
        pid=$(xdotool getwindowpid "$candidate" 2>/dev/null) || continue
        case $(readlink "/proc/$pid/exe" 2>/dev/null) in
        */Snagwell) reporter_pid=$pid && return 0 ;;
        esac
    done
    return 1
}
wait_for 60 find_reporter || { cat "$scratch/crash.log"; fail "the crash reporter did not show its window"; }
wait_for 30 test -s "$archive" || fail "the crash reporter made no archive in the user's state folder"
kill "$reporter_pid" 2>/dev/null || true
reporter_ended() { ! kill -0 "$reporter_pid" 2>/dev/null; }
wait_for 30 reporter_ended || fail "the crash reporter did not end"
entries=$(python3 -c 'import sys, zipfile; print(" ".join(sorted(zipfile.ZipFile(sys.argv[1]).namelist())))' "$archive")
[ "$entries" = "CRASH.DMP ERRORLOG.TXT log.txt" ] ||
    fail "the crash report's archive holds \"$entries\", not the crash files and the log"
grep -q "Fatal error. Calling crash dump" "$crash_state/log.txt" || fail "the log in the state folder has no last line"
[ "$(listing "$programs")" = "$programs_before" ] || fail "the crash changed files under /usr/lib/quillmere"
[ "$(listing "$folder")" = "$folder_before" ] || fail "the crash changed files under /usr/share/quillmere"
say "a crash of the installed program left its files and its report in the user's state folder alone"

# What a run with a writable install folder (by root) leaves beside the package's files: the art previews,
# and a log that an earlier version kept there.
mkdir -p "$folder/data/terrain/preview" "$folder/data/model/preview"
echo "log" >"$folder/log.txt"
echo "preview" >"$folder/data/terrain/preview/preview_lawn.bmp"
echo "preview" >"$folder/data/model/preview/preview_bench.bmp"
user_files=$(cd "$home" && find . -type f -exec md5sum {} + | sort)

say "removing the package"
dpkg_in_root --remove quillmere >"$scratch/remove.log" 2>&1 || { cat "$scratch/remove.log"; fail "dpkg could not remove the package"; }
! grep -q "not empty" "$scratch/remove.log" ||
    { cat "$scratch/remove.log"; fail "the removal left folders of the package that are not empty"; }
dpkg_in_root --purge quillmere >>"$scratch/remove.log" 2>&1 || { cat "$scratch/remove.log"; fail "dpkg could not purge the package"; }
# The tool's own end (exit code 1) is no failure to tell; that it ran shows in what is left below.
! grep -q "clean-up tool" "$scratch/remove.log" ||
    { cat "$scratch/remove.log"; fail "the removal reports the clean-up tool's normal end as a failure"; }
left=$(cd "$root" && find . -path ./var -prune -o -print | grep -vx '\.' || true)
[ -z "$left" ] || { cat "$scratch/remove.log"; fail "files of the package are left after its removal: $left"; }
[ "$(cd "$home" && find . -type f -exec md5sum {} + | sort)" = "$user_files" ] || fail "the removal changed the user's files"
say "installed, run, saved a garden, removed: nothing left but the user's files"
