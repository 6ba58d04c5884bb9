// Every sample garden, and gardens of 1,000, 10,000 and 100,000 plants and rocks grown from one of them,
// on both devices: opening the garden, the first frame after it (the update that settles the ground and
// the objects on it, and the first picture of the view), an editor frame of the perspective view, the
// start of the walkthrough (its lightmaps), a frame of the walkthrough, and the resident memory at the end.
// Each garden and device runs in a process of its own, so that memory and caches start afresh; the tables
// at the end give the OpenGL device against the software device, each grown garden against the one ten
// times smaller, and each open against the floor of its document: the same file read and its lines split
// into keys and values as the open reads them, with no object built.
//
//   bench_gardens [--sizes=1000,10000,100000] [--devices=soft,gl] [--samples=0|1] [--repeat=3]
//                 [--shadows=N] [--walk=0|1]
// --shadows sets the walkthrough's shadow quality for every garden (the document's own by default);
// --walk=0 leaves the walkthrough out.
// Pin it to a set of processors with taskset and give the load average beside the figures: the machine is
// shared, and only the ratios of one run compare.
#include "samples/Gardens.h"
#include "BenchFigures.h"
#include "BenchRun.h"
#include "GrownGarden.h"
#include "samples/SampleStage.h"

#include "core/App.h"
#include "core/DirectorySource.h"
#include "core/MemoryStream.h"
#include "core/Persist.h"
#include "core/Settings.h"
#include "document/Scene.h"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string InstallFolder() { return std::filesystem::path(QM_DATA_DIR).parent_path().string(); }

std::string SamplePath(const std::string& name) {
    return (std::filesystem::path(InstallFolder()) / Samples::SampleFolder / (name + Samples::SampleExtension))
        .string();
}

double Milliseconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Options {
    std::vector<int> sizes{1000, 10000, 100000};
    std::vector<Samples::StageDevice> devices{Samples::StageDevice::Software, Samples::StageDevice::Hardware};
    bool samples = true;
    int repeat = 3;
    int shadows = -1;
    bool walk = true;
};

struct Garden {
    std::string label;
    std::string path;
    Vec3 eye;
    Vec3 target;
};

struct Figures {
    double open = 0, first = 0, editor = 0, walk = 0, resident = 0;
    double floor = 0, start = 0;
    bool ok = false;
};

// The least an open can do with its document: the file read whole, as the open reads it, and every line
// taken out of it and split into its key and value. A sum of what was split keeps the work from being
// left out.
double ReadAndSplitMs(const std::string& path, uint64_t& split) {
    return Milliseconds([&] {
        LoadResult loading;
        const std::unique_ptr<MemoryStream> stream = LoadFileToMemory(path, false, uint64_t(1) << 30, loading);
        if (stream == nullptr) {
            return;
        }
        char line[Persist::LineCapacity];
        for (uint32_t length; (length = stream->ReadLine(line, sizeof line)) > 0 || stream->Tell() < stream->Size();) {
            const std::string_view text(line, length);
            const size_t equals = text.find('=');
            const std::string_view key = text.substr(0, equals);
            const std::string_view value =
                equals == std::string_view::npos ? std::string_view() : text.substr(equals + 1);
            split += key.size() + value.size();
        }
    });
}

volatile uint64_t s_splitSink = 0;

const char* DeviceName(Samples::StageDevice device) { return device == Samples::StageDevice::Software ? "soft" : "gl"; }

// One garden on one device, in this process: the best of the repeats for the open and the first frame,
// the mean of several frames for the editor and the walkthrough.
Figures Measure(const Garden& garden, Samples::StageDevice device, const Options& options, std::string& reason) {
    Figures figures;
    // The stage's log goes into a scratch folder, removed on every way out after the stage has gone.
    struct Scratch {
        ~Scratch() {
            if (!path.empty()) {
                std::filesystem::remove_all(path);
            }
        }
        std::string path;
    } scratch;
    char folder[] = "/tmp/gardens-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        reason = "no scratch folder";
        return figures;
    }
    scratch.path = folder;
    const std::string log = scratch.path + "/log.txt";
    std::unique_ptr<Samples::SampleStage> stage = Samples::SampleStage::Create(InstallFolder(), log, reason, device);
    if (stage == nullptr) {
        return figures;
    }
    Scene& scene = stage->GetScene();
    figures.open = figures.first = figures.floor = 1e30;
    uint64_t split = 0;
    for (int run = 0; run < options.repeat; ++run) {
        scene.New();
        stage->Frame();
        figures.floor = std::min(figures.floor, ReadAndSplitMs(garden.path, split));
        s_splitSink = split;
        bool opened = false;
        figures.open = std::min(figures.open, Milliseconds([&] { opened = scene.Open(garden.path); }));
        if (!opened) {
            reason = "the garden does not open";
            return figures;
        }
        figures.first = std::min(figures.first, Milliseconds([&] {
                                     stage->Frame();
                                     stage->Render(garden.eye, garden.target, 800, 600);
                                 }));
    }
    stage->Settle();
    constexpr int EditorFrames = 5;
    figures.editor = Milliseconds([&] {
                         for (int i = 0; i < EditorFrames; ++i) {
                             stage->Frame();
                             stage->Render(garden.eye, garden.target, 800, 600);
                         }
                     }) /
                     EditorFrames;
    Settings* settings = App::Get().GetSettings();
    if (!options.walk) {
        figures.resident = bench::ResidentMegabytes();
        figures.ok = true;
        return figures;
    }
    if (options.shadows >= 0) {
        settings->shadowQuality = options.shadows;
    }
    bool started = false;
    figures.start = Milliseconds([&] { started = stage->StartWalkthrough(settings->GetTimeOfDayIndex()); });
    if (!started) {
        reason = "the walkthrough does not start";
        return figures;
    }
    stage->Frame();
    constexpr int WalkFrames = 10;
    figures.walk = Milliseconds([&] {
                       for (int i = 0; i < WalkFrames; ++i) {
                           stage->Frame();
                           stage->Render(garden.eye, garden.target, 800, 600);
                       }
                   }) /
                   WalkFrames;
    figures.resident = bench::ResidentMegabytes();
    figures.ok = true;
    return figures;
}

// Runs Measure in a child process and reads its figures back through a pipe.
Figures MeasureApart(const Garden& garden, Samples::StageDevice device, const Options& options) {
    int ends[2];
    if (pipe(ends) != 0) {
        return {};
    }
    std::fflush(stdout);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        if (!bench::EndsWithParent(parent)) {
            _exit(127);
        }
        close(ends[0]);
        std::string reason;
        const Figures figures = Measure(garden, device, options, reason);
        char line[256];
        const int length = std::snprintf(line, sizeof line, "%d %f %f %f %f %f %f %f %s\n", figures.ok ? 1 : 0,
                                         figures.open, figures.first, figures.editor, figures.walk, figures.resident,
                                         figures.floor, figures.start, reason.c_str());
        const ssize_t written = write(ends[1], line, size_t(length));
        (void)written;
        _exit(0);
    }
    close(ends[1]);
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, size_t(got));
    }
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    Figures figures;
    int ok = 0;
    char reason[200] = "";
    if (std::sscanf(text.c_str(), "%d %lf %lf %lf %lf %lf %lf %lf %199[^\n]", &ok, &figures.open, &figures.first,
                    &figures.editor, &figures.walk, &figures.resident, &figures.floor, &figures.start, reason) >= 8) {
        figures.ok = ok != 0;
    }
    if (!figures.ok) {
        std::fprintf(stderr, "%s on %s: %s\n", garden.label.c_str(), DeviceName(device),
                     reason[0] != '\0' ? reason : "the run ended early");
    }
    return figures;
}

using Table = std::map<std::string, std::map<int, Figures>>;

// Each open beside its floor, and each walkthrough's start beside the start of the garden ten times
// smaller.
void PrintOpensAndStarts(const std::vector<Garden>& gardens, const Options& options, Table& table) {
    std::printf("\nEach open against its floor (the document read and its lines split, no object built), and the\n"
                "walkthrough's start against the garden ten times smaller's\n");
    std::printf("%-18s %-5s %10s %10s %10s %10s %10s\n", "garden", "dev", "open ms", "floor ms", "open/floor",
                "start ms", "start/10th");
    for (const Garden& garden : gardens) {
        for (const Samples::StageDevice device : options.devices) {
            const Figures& f = table[garden.label][int(device)];
            if (!f.ok) {
                continue;
            }
            const size_t grown = garden.label.find(" grown");
            double tenth = 0;
            if (grown != std::string::npos) {
                const std::string smaller = std::to_string(std::atoi(garden.label.c_str()) / 10) + " grown";
                const auto found = table.find(smaller);
                if (found != table.end() && found->second[int(device)].ok) {
                    tenth = bench::Ratio(f.start, found->second[int(device)].start);
                }
            }
            std::printf("%-18s %-5s %10.1f %10.2f %10.2f %10.1f %10.2f\n", garden.label.c_str(), DeviceName(device),
                        f.open, f.floor, bench::Ratio(f.open, f.floor), f.start, tenth);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (bench::IsShortest()) {
        options.sizes = {1000};
        options.repeat = 1;
    }
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strncmp(arg, "--sizes=", 8) == 0) {
            options.sizes = bench::ParseNumbers(arg + 8);
        } else if (std::strncmp(arg, "--devices=", 10) == 0) {
            options.devices.clear();
            if (std::strstr(arg + 10, "soft") != nullptr) {
                options.devices.push_back(Samples::StageDevice::Software);
            }
            if (std::strstr(arg + 10, "gl") != nullptr) {
                options.devices.push_back(Samples::StageDevice::Hardware);
            }
        } else if (std::strncmp(arg, "--samples=", 10) == 0) {
            options.samples = std::atoi(arg + 10) != 0;
        } else if (std::strncmp(arg, "--repeat=", 9) == 0) {
            options.repeat = std::max(1, std::atoi(arg + 9));
        } else if (std::strncmp(arg, "--walk=", 7) == 0) {
            options.walk = std::atoi(arg + 7) != 0;
        } else if (std::strncmp(arg, "--shadows=", 10) == 0) {
            options.shadows = std::atoi(arg + 10);
        } else {
            std::fprintf(stderr, "bench_gardens: unknown argument %s\n", arg);
            return 2;
        }
    }

    std::vector<Garden> gardens;
    const Samples::SampleGarden* growing = nullptr;
    for (const Samples::SampleGarden& sample : Samples::GetSampleGardens()) {
        if (options.samples) {
            gardens.push_back({sample.name, SamplePath(sample.name), sample.eye, sample.target});
        }
        if (std::string(sample.name) == bench::GrowingSample) {
            growing = &sample;
        }
    }
    char folder[] = "/tmp/gardens-grown-XXXXXX";
    if (growing == nullptr || mkdtemp(folder) == nullptr) {
        std::fprintf(stderr, "bench_gardens: no sample \"%s\" to grow gardens from\n", bench::GrowingSample);
        return 1;
    }
    for (const int size : options.sizes) {
        const std::string path = std::string(folder) + "/grown-" + std::to_string(size) + ".qmd";
        std::string reason;
        if (!bench::WriteGrownGarden(SamplePath(growing->name), size, path, reason)) {
            std::fprintf(stderr, "bench_gardens: %s\n", reason.c_str());
            return 1;
        }
        gardens.push_back({std::to_string(size) + " grown", path, growing->eye, growing->target});
    }

    double loads[3] = {};
    Table table;
    int failures = 0;
    std::printf("%-18s %-5s %10s %10s %10s %10s %8s\n", "garden", "dev", "open ms", "first ms", "editor ms", "walk ms",
                "RSS MB");
    for (const Garden& garden : gardens) {
        for (const Samples::StageDevice device : options.devices) {
            const Figures figures = MeasureApart(garden, device, options);
            table[garden.label][int(device)] = figures;
            failures += figures.ok ? 0 : 1;
            if (figures.ok) {
                std::printf("%-18s %-5s %10.1f %10.1f %10.1f %10.1f %8.0f\n", garden.label.c_str(), DeviceName(device),
                            figures.open, figures.first, figures.editor, figures.walk, figures.resident);
            }
        }
    }
    getloadavg(loads, 3);

    const int soft = int(Samples::StageDevice::Software);
    const int gl = int(Samples::StageDevice::Hardware);
    if (options.devices.size() == 2) {
        std::printf("\nOpenGL against the software device (times: above 1 is slower)\n");
        std::printf("%-18s %10s %10s %10s %10s %8s\n", "garden", "open", "first", "editor", "walk", "RSS");
        for (const Garden& garden : gardens) {
            const Figures& s = table[garden.label][soft];
            const Figures& g = table[garden.label][gl];
            if (s.ok && g.ok) {
                std::printf("%-18s %10.2f %10.2f %10.2f %10.2f %8.2f\n", garden.label.c_str(),
                            bench::Ratio(g.open, s.open), bench::Ratio(g.first, s.first),
                            bench::Ratio(g.editor, s.editor), bench::Ratio(g.walk, s.walk),
                            bench::Ratio(g.resident, s.resident));
            }
        }
    }
    std::printf("\nEach grown garden against the one ten times smaller (linear growth is 10)\n");
    std::printf("%-18s %-5s %10s %10s %10s %10s %8s\n", "garden", "dev", "open", "first", "editor", "walk", "RSS");
    for (size_t i = 1; i < options.sizes.size(); ++i) {
        if (options.sizes[i] != options.sizes[i - 1] * 10) {
            continue;
        }
        const std::string big = std::to_string(options.sizes[i]) + " grown";
        const std::string small = std::to_string(options.sizes[i - 1]) + " grown";
        for (const Samples::StageDevice device : options.devices) {
            const Figures& b = table[big][int(device)];
            const Figures& s = table[small][int(device)];
            if (b.ok && s.ok) {
                std::printf("%-18s %-5s %10.2f %10.2f %10.2f %10.2f %8.2f\n", (big + "/" + small).c_str(),
                            DeviceName(device), bench::Ratio(b.open, s.open), bench::Ratio(b.first, s.first),
                            bench::Ratio(b.editor, s.editor), bench::Ratio(b.walk, s.walk),
                            bench::Ratio(b.resident, s.resident));
            }
        }
    }
    PrintOpensAndStarts(gardens, options, table);
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    std::printf("\nload average %.2f %.2f %.2f; %d of %ld processors allowed\n", loads[0], loads[1], loads[2],
                CPU_COUNT(&allowed), sysconf(_SC_NPROCESSORS_ONLN));
    std::filesystem::remove_all(folder);
    // A garden that did not measure fails the run.
    return failures == 0 ? 0 : 1;
}
