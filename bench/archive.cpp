// Data archives: packing 50 MB of entries into an archive file, and loading its index and unpacking
// every entry, as the data file system does.
#include <benchmark/benchmark.h>
#include <string>
#include <unistd.h>

#include "ArchiveWriter.h"
#include "core/ArchiveSource.h"

namespace {

// Times both directions over the same generated entries. WriteArchiveFile packs them in memory and
// then writes the file: ArchiveWrite times that call, while ArchiveRead makes it once before its
// loop and times only loading and opening. Each benchmark makes and deletes its own file, so they
// can run alone or in either order.
constexpr size_t EntryCount = 200;
// 52,428,800 / 200 = 262,144 bytes, with no remainder.
constexpr size_t EntrySize = 50u * 1024 * 1024 / EntryCount;

std::vector<PackEntry> MakeEntries() {
    std::vector<PackEntry> entries(EntryCount);
    for (size_t i = 0; i < EntryCount; ++i) {
        entries[i].name = "data\\bench\\entry_" + std::to_string(i) + ".dds";
        entries[i].bytes.resize(EntrySize + i); // sizes with every low byte, so both kinds of key are used
        for (size_t j = 0; j < entries[i].bytes.size(); ++j) {
            // The index shifts the pattern, so neighbouring entries differ: entry 1 starts 1, 32,
            // 63.
            entries[i].bytes[j] = char((j * 31 + i) & 0xFF);
        }
    }
    return entries;
}

// The process id keeps simultaneous runs off each other's file.
std::string ArchivePath() { return "/tmp/bench_archive_" + std::to_string(getpid()) + ".dat"; }

int64_t WriteArchiveFile(const std::vector<PackEntry>& entries, const std::string& path) {
    std::string bytes, error;
    BuildArchive(entries, ArchiveFormat::DefaultKey, bytes, error);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    // Closing flushes the stdio buffer but does not force the data to disk, so the time excludes
    // that wait.
    std::fclose(file);
    return int64_t(bytes.size());
}

void ArchiveWrite(benchmark::State& state) {
    std::vector<PackEntry> entries = MakeEntries();
    std::string path = ArchivePath();
    int64_t size = 0;
    for (auto _ : state) {
        size = WriteArchiveFile(entries, path);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
    unlink(path.c_str());
}

void ArchiveRead(benchmark::State& state) {
    std::string path = ArchivePath();
    int64_t size = WriteArchiveFile(MakeEntries(), path);
    for (auto _ : state) {
        // A fresh source per pass makes the index load part of every iteration.
        ArchiveSource source;
        source.Load(path);
        for (const ArchiveSource::Entry& entry : source.GetEntries()) {
            std::unique_ptr<DataStream> stream = source.Open(entry.name, true);
            benchmark::DoNotOptimize(stream.get());
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
    unlink(path.c_str());
}

} // namespace

BENCHMARK(ArchiveWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(ArchiveRead)->Unit(benchmark::kMillisecond);
