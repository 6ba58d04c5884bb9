// How a benchmark program is run: in full, by hand or by make bench's user, or at its shortest, as make ci
// runs every program once to see that each still measures what it names (QM_BENCH_SHORTEST set): a few
// iterations, the smallest gardens, the shortest walk. The figures of a shortest run say nothing; a
// benchmark that skips or errors there fails the run all the same.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace bench {

inline bool IsShortest() {
    const char* shortest = std::getenv("QM_BENCH_SHORTEST");
    return shortest != nullptr && *shortest != '\0' && *shortest != '0';
}

// count iterations, or at the shortest one.
inline int Iterations(int count) { return IsShortest() ? std::min(count, 1) : count; }

// At least this many seconds of iterations, or at the shortest next to none.
inline double Seconds(double seconds) { return IsShortest() ? std::min(seconds, 0.01) : seconds; }

// The first call in a child of a benchmark program, between its fork and anything else it does: the
// kernel ends the child when the thread that forked it ends, however that comes (a benchmark that fails, a
// crash, a signal, the runner's time limit), so that no child outlives its run. False when the parent has
// gone already; the child ends then. Safe between fork and exec in a process with threads.
inline bool EndsWithParent(pid_t parent) { return prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && getppid() == parent; }

} // namespace bench
