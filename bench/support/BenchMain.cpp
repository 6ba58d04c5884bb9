// The entry point of the benchmark programs built on the benchmark library: its own, but for the exit
// status, which is 1 when any benchmark skipped or ended in an error, so that a broken benchmark fails the
// run that meets it instead of leaving a line nobody reads. At the shortest (BenchRun.h) every benchmark
// that sets no time of its own runs for next to none.
#include "../BenchRun.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Passes everything on to the reporter the flags choose, and notes the runs that did not measure.
class FailureNoting : public benchmark::BenchmarkReporter {
public:
    explicit FailureNoting(benchmark::BenchmarkReporter* shown) : display(shown) {}

    bool ReportContext(const Context& context) override { return display->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                failed.push_back(run.benchmark_name() + ": " + run.error_message);
            }
        }
        display->ReportRuns(runs);
    }
    void Finalize() override { display->Finalize(); }

    std::vector<std::string> failed;

private:
    benchmark::BenchmarkReporter* display;
};

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> arguments(argv, argv + argc);
    std::string shortTime = "--benchmark_min_time=0.01";
    if (bench::IsShortest()) {
        arguments.insert(arguments.begin() + 1, shortTime.data());
    }
    int count = int(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) {
        return 1;
    }
    FailureNoting reporter(benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (!reporter.failed.empty()) {
        std::fprintf(stderr, "%s: %zu benchmark%s did not run:\n", argv[0], reporter.failed.size(),
                     reporter.failed.size() == 1 ? "" : "s");
        for (const std::string& failure : reporter.failed) {
            std::fprintf(stderr, "    %s\n", failure.c_str());
        }
        return 1;
    }
    return 0;
}
