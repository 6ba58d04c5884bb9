// The editor frame of large gardens on the software device, on one thread and on every thread: the
// gardens of 1,000, 10,000 and 100,000 plants and rocks grown from a sample (GrownGarden.h), each opened
// and settled, then 5 editor frames (the scene's update and a picture of the perspective view) to warm up
// and 20 more measured one by one. For each it gives the median frame on the wall clock and the median
// processor time of the whole process in a frame (every thread's, the waiting ones' too), so that the
// frame on all threads shows how far the work spreads and its processor time against one thread's how
// much it grows by spreading.
//
// Another build's copy of this benchmark, named with --against, runs the same gardens in the same run,
// alternated with this build's case by case, so that the two builds meet the same load; --runs repeats
// the whole alternation and the table gives the best of the runs. The load average is printed beside it.
//
//   bench_editor_frames [--sizes=1000,10000,100000] [--threads=1,0] [--runs=1] [--frames=20] [--warmup=5]
//                       [--against=OTHER/bench_editor_frames] [--keep=FOLDER]
// --threads takes the pool's thread counts to run, 0 for one per processor. --keep writes the grown gardens
// into the folder and leaves them there (to profile one: bench_editor_frames --child --garden=FILE
// --threads=N).
//
// Each garden, thread count and build runs in a process of its own, so that memory and caches start
// afresh; such a process is this program with --child, which prints its figures on one line.
#include "BenchFigures.h"
#include "BenchRun.h"
#include "GrownGarden.h"
#include "samples/Gardens.h"
#include "samples/SampleStage.h"

#include "core/WorkerPool.h"
#include "document/Scene.h"

#include <sched.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string InstallFolder() { return std::filesystem::path(QM_DATA_DIR).parent_path().string(); }

double ClockMs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// The figures of one garden on one thread count.
struct Figures {
    bool ok = false;
    double wallMs = 0; // the median frame
    double cpuMs = 0;  // the median processor time of a frame
    double residentMb = 0;
    int threads = 0;
};

// The child's work: the garden opened on a stage with the pool's threads, and its frames measured.
int RunChild(const std::string& garden, int threads, int frames, int warmup) {
    const Samples::SampleGarden* sample = nullptr;
    for (const Samples::SampleGarden& candidate : Samples::GetSampleGardens()) {
        if (std::string(candidate.name) == bench::GrowingSample) {
            sample = &candidate;
        }
    }
    char folder[] = "/tmp/editor-frames-XXXXXX";
    if (sample == nullptr || mkdtemp(folder) == nullptr) {
        std::printf("0 no sample to view the garden as, or no scratch folder\n");
        return 1;
    }
    WorkerPool::Get().SetThreadCount(threads);
    Figures figures;
    std::string reason;
    {
        std::unique_ptr<Samples::SampleStage> stage =
            Samples::SampleStage::Create(InstallFolder(), std::string(folder) + "/log.txt", reason);
        if (stage != nullptr && !stage->GetScene().Open(garden)) {
            reason = "the garden does not open";
        } else if (stage != nullptr) {
            stage->Frame();
            stage->Settle();
            auto frame = [&] {
                stage->Frame();
                stage->Render(sample->eye, sample->target, 800, 600);
            };
            for (int i = 0; i < warmup; ++i) {
                frame();
            }
            std::vector<double> walls, cpus;
            for (int i = 0; i < frames; ++i) {
                const double wall = ClockMs(CLOCK_MONOTONIC);
                const double cpu = ClockMs(CLOCK_PROCESS_CPUTIME_ID);
                frame();
                cpus.push_back(ClockMs(CLOCK_PROCESS_CPUTIME_ID) - cpu);
                walls.push_back(ClockMs(CLOCK_MONOTONIC) - wall);
            }
            figures.wallMs = bench::Median(walls);
            figures.cpuMs = bench::Median(cpus);
            figures.residentMb = bench::ResidentMegabytes();
            figures.threads = WorkerPool::Get().GetThreadCount();
            figures.ok = true;
        }
    }
    std::filesystem::remove_all(folder);
    if (!figures.ok) {
        std::printf("0 %s\n", reason.c_str());
        return 1;
    }
    std::printf("1 %f %f %f %d\n", figures.wallMs, figures.cpuMs, figures.residentMb, figures.threads);
    return 0;
}

// Runs a child of the program at path and reads its line back.
Figures RunApart(const std::string& program, const std::string& garden, int threads, int frames, int warmup,
                 std::string& reason) {
    const std::vector<std::string> arguments = {program,
                                                "--child",
                                                "--garden=" + garden,
                                                "--threads=" + std::to_string(threads),
                                                "--frames=" + std::to_string(frames),
                                                "--warmup=" + std::to_string(warmup)};
    int ends[2];
    Figures figures;
    if (pipe(ends) != 0) {
        reason = "no pipe";
        return figures;
    }
    std::fflush(stdout);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        if (!bench::EndsWithParent(parent)) {
            _exit(127);
        }
        dup2(ends[1], STDOUT_FILENO);
        close(ends[0]);
        close(ends[1]);
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(ends[1]);
    std::string text;
    char buffer[512];
    for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, size_t(got));
    }
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // The figures are the last line; the stage may have printed before it.
    const size_t lastLine = text.find_last_of('\n', text.size() >= 2 ? text.size() - 2 : 0);
    const std::string line = lastLine == std::string::npos ? text : text.substr(lastLine + 1);
    int ok = 0;
    if (std::sscanf(line.c_str(), "%d %lf %lf %lf %d", &ok, &figures.wallMs, &figures.cpuMs, &figures.residentMb,
                    &figures.threads) == 5 &&
        ok == 1) {
        figures.ok = true;
    } else {
        reason = line.size() > 2 && line[0] == '0' ? line.substr(2) : "the run ended early";
        while (!reason.empty() && reason.back() == '\n') {
            reason.pop_back();
        }
    }
    return figures;
}

// The best of the runs: the run with the shortest frame.
void KeepBest(Figures& best, const Figures& run) {
    if (run.ok && (!best.ok || run.wallMs < best.wallMs)) {
        best = run;
    }
}

std::string ThreadsName(int threads) { return threads == 0 ? "all" : std::to_string(threads); }

} // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes{1000, 10000, 100000};
    std::vector<int> threadCounts{1, 0};
    int runs = 1;
    int frames = 20;
    int warmup = 5;
    if (bench::IsShortest()) {
        sizes = {1000};
        frames = 2;
        warmup = 1;
    }
    std::string against;
    std::string childGarden;
    std::string keep;
    bool child = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strncmp(arg, "--sizes=", 8) == 0) {
            sizes = bench::ParseNumbers(arg + 8);
        } else if (std::strncmp(arg, "--threads=", 10) == 0) {
            threadCounts = bench::ParseNumbers(arg + 10);
        } else if (std::strncmp(arg, "--runs=", 7) == 0) {
            runs = std::max(1, std::atoi(arg + 7));
        } else if (std::strncmp(arg, "--frames=", 9) == 0) {
            frames = std::max(1, std::atoi(arg + 9));
        } else if (std::strncmp(arg, "--warmup=", 9) == 0) {
            warmup = std::max(0, std::atoi(arg + 9));
        } else if (std::strncmp(arg, "--against=", 10) == 0) {
            against = arg + 10;
        } else if (std::strncmp(arg, "--garden=", 9) == 0) {
            childGarden = arg + 9;
        } else if (std::strncmp(arg, "--keep=", 7) == 0) {
            keep = arg + 7;
        } else if (std::strcmp(arg, "--child") == 0) {
            child = true;
        } else {
            std::fprintf(stderr, "bench_editor_frames: unknown argument %s\n", arg);
            return 2;
        }
    }
    if (child) {
        return RunChild(childGarden, threadCounts.empty() ? 0 : threadCounts.front(), frames, warmup);
    }

    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> programs{self};
    if (!against.empty()) {
        if (access(against.c_str(), X_OK) != 0) {
            std::fprintf(stderr, "bench_editor_frames: cannot run %s\n", against.c_str());
            return 2;
        }
        programs.push_back(against);
    }
    const std::string sample = (std::filesystem::path(InstallFolder()) / Samples::SampleFolder /
                                (std::string(bench::GrowingSample) + Samples::SampleExtension))
                                   .string();
    char scratch[] = "/tmp/editor-frames-grown-XXXXXX";
    std::error_code made;
    if (keep.empty() ? mkdtemp(scratch) == nullptr : !std::filesystem::create_directories(keep, made) && made) {
        std::fprintf(stderr, "bench_editor_frames: no folder for the gardens\n");
        return 1;
    }
    const std::string folder = keep.empty() ? std::string(scratch) : keep;
    // The scratch folder goes on every way out; a kept one stays.
    auto removeGardens = [&] {
        if (keep.empty()) {
            std::filesystem::remove_all(folder);
        }
    };
    std::map<int, std::string> gardens;
    for (const int size : sizes) {
        const std::string path = folder + "/grown-" + std::to_string(size) + ".qmd";
        std::string reason;
        if (!bench::WriteGrownGarden(sample, size, path, reason)) {
            std::fprintf(stderr, "bench_editor_frames: %s\n", reason.c_str());
            removeGardens();
            return 1;
        }
        gardens[size] = path;
    }

    // best[program][size][threads]
    std::map<size_t, std::map<int, std::map<int, Figures>>> best;
    int failures = 0;
    double loads[3] = {};
    for (int run = 0; run < runs; ++run) {
        for (const int size : sizes) {
            for (const int threads : threadCounts) {
                for (size_t p = 0; p < programs.size(); ++p) {
                    std::string reason;
                    const Figures figures = RunApart(programs[p], gardens[size], threads, frames, warmup, reason);
                    if (!figures.ok) {
                        std::fprintf(stderr, "%d grown, %s threads, %s: %s\n", size, ThreadsName(threads).c_str(),
                                     p == 0 ? "this build" : "the other build", reason.c_str());
                        ++failures;
                    }
                    KeepBest(best[p][size][threads], figures);
                }
            }
        }
    }
    getloadavg(loads, 3);

    std::printf("Editor frame of the grown gardens, the median of %d frames after %d to warm up, the best of %d "
                "run%s\n",
                frames, warmup, runs, runs == 1 ? "" : "s");
    std::printf("%-14s %7s %10s %10s %8s", "garden", "threads", "frame ms", "cpu ms", "RSS MB");
    if (programs.size() > 1) {
        std::printf(" %10s %10s %8s %10s", "other ms", "other cpu", "other MB", "this/other");
    }
    std::printf("\n");
    for (const int size : sizes) {
        for (const int threads : threadCounts) {
            const Figures& mine = best[0][size][threads];
            std::printf("%-14s %7s", (std::to_string(size) + " grown").c_str(),
                        mine.ok ? std::to_string(mine.threads).c_str() : ThreadsName(threads).c_str());
            std::printf(" %10.1f %10.1f %8.0f", mine.wallMs, mine.cpuMs, mine.residentMb);
            if (programs.size() > 1) {
                const Figures& other = best[1][size][threads];
                std::printf(" %10.1f %10.1f %8.0f %10.2f", other.wallMs, other.cpuMs, other.residentMb,
                            bench::Ratio(mine.wallMs, other.wallMs));
            }
            std::printf("\n");
        }
    }
    // All threads against one: how much faster the frame comes, and how much more processor time it takes.
    if (std::find(threadCounts.begin(), threadCounts.end(), 1) != threadCounts.end() &&
        std::find(threadCounts.begin(), threadCounts.end(), 0) != threadCounts.end()) {
        std::printf("\nAll threads against one thread: the frame's speed-up and its processor time's growth\n");
        std::printf("%-14s %10s %10s", "garden", "speed-up", "cpu x");
        if (programs.size() > 1) {
            std::printf(" %12s %12s", "other speed", "other cpu x");
        }
        std::printf("\n");
        for (const int size : sizes) {
            std::printf("%-14s", (std::to_string(size) + " grown").c_str());
            for (size_t p = 0; p < programs.size(); ++p) {
                const Figures& one = best[p][size][1];
                const Figures& all = best[p][size][0];
                std::printf(p == 0 ? " %10.2f %10.2f" : " %12.2f %12.2f", bench::Ratio(one.wallMs, all.wallMs),
                            bench::Ratio(all.cpuMs, one.cpuMs));
            }
            std::printf("\n");
        }
    }
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    std::printf("\nload average %.2f %.2f %.2f; %d of %ld processors allowed\n", loads[0], loads[1], loads[2],
                CPU_COUNT(&allowed), sysconf(_SC_NPROCESSORS_ONLN));
    removeGardens();
    return failures == 0 ? 0 : 1;
}
