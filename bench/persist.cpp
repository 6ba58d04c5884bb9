// Name=value documents: writing and reading a 100,000-line document, in memory and through a
// text-mode file as documents are saved and opened.
#include <benchmark/benchmark.h>
#include <string>
#include <unistd.h>

#include "core/FileStream.h"
#include "core/MemoryStream.h"
#include "core/Persist.h"

namespace {

// Has to stay a multiple of ten: WriteDocument and ReadDocument both divide it by the ten keys of
// a block, which gives 10,000 blocks.
constexpr int Lines = 100000;

// One object block of ten keys of every kind, repeated.
void WriteDocument(Persist& out) {
    const Vec3 pos(120.5f, -3.25f, 1e4f);
    for (int i = 0; i < Lines / 10; ++i) {
        out.WriteString("[Class]", "Accessory");
        out.WriteInt("Index", i);
        // Starts above the largest signed 32-bit value, 2,147,483,647, so the key only fits an
        // unsigned number. The last block's 3,000,009,999 is still in range.
        out.WriteUInt("Magic", 3000000000u + uint32_t(i));
        out.WriteVec3("Pos", pos);
        out.WriteFloat("Angle", 0.785398f);
        out.WriteUInt("Color", 0xFF336699u);
        out.WriteBool("Locked", i % 2 == 0);
        out.WriteString("Model", "data\\plants\\shrub_small_round.qvm");
        out.WriteText("Label", "Two\nlines");
        out.WriteInt("Count", -i);
    }
}

// Reads the keys in the order and with the types WriteDocument used, so the two must be changed
// together. The sum gives the caller a result that depends on the numbers read.
uint32_t ReadDocument(Persist& in) {
    uint32_t sum = 0;
    Vec3 pos;
    const Vec3 zero;
    std::string text;
    for (int i = 0; i < Lines / 10; ++i) {
        int32_t index = 0, count = 0;
        uint32_t magic = 0, color = 0;
        float angle = 0;
        bool locked = false;
        in.ReadString("[Class]", text, "");
        in.ReadInt("Index", index, 0);
        in.ReadUInt("Magic", magic, 0);
        in.ReadVec3("Pos", pos, zero);
        in.ReadFloat("Angle", angle, 0);
        in.ReadUInt("Color", color, 0);
        in.ReadBool("Locked", locked, false);
        in.ReadString("Model", text, "");
        in.ReadText("Label", text, "");
        in.ReadInt("Count", count, 0);
        // Unsigned arithmetic wraps, which is harmless here. Index and Count cancel out: in block
        // 3 they are 3 and 4,294,967,293, which add up to 0.
        sum += uint32_t(index) + magic + color + uint32_t(count) + (locked ? 1 : 0);
    }
    return sum;
}

// Writes the document once into a 64 MiB buffer and returns where the writing ended. The memory
// benchmarks size their own buffers and work out their bytes per second from it.
uint32_t DocumentSize() {
    MemoryStream memory;
    memory.SetSize(64u << 20);
    Persist out(&memory);
    WriteDocument(out);
    return memory.Tell();
}

void PersistWriteMemory(benchmark::State& state) {
    uint32_t size = DocumentSize();
    MemoryStream memory;
    memory.SetSize(size);
    for (auto _ : state) {
        // Without going back to the start, the second pass would write past a buffer sized for
        // exactly one document.
        memory.Seek(0);
        Persist out(&memory);
        WriteDocument(out);
        benchmark::DoNotOptimize(memory.Data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}

void PersistReadMemory(benchmark::State& state) {
    uint32_t size = DocumentSize();
    MemoryStream memory;
    memory.SetSize(size);
    {
        // The inner block ends the writer's life before the first reader is made on the same
        // stream.
        Persist out(&memory);
        WriteDocument(out);
    }
    for (auto _ : state) {
        memory.Seek(0);
        Persist in(&memory);
        benchmark::DoNotOptimize(ReadDocument(in));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}

// The process id keeps benchmark runs at the same time from sharing a file. Within one run both
// file benchmarks use this path, and each removes the file when done.
std::string DocumentPath() { return "/tmp/bench_persist_" + std::to_string(getpid()) + ".qmd"; }

void PersistWriteFile(benchmark::State& state) {
    std::string path = DocumentPath();
    uint32_t size = 0;
    for (auto _ : state) {
        // Declared before the Persist that points to it, so it is destroyed after it. Mode "wt"
        // empties the file, so each pass writes one whole document.
        FileStream file;
        file.Open(path.c_str(), "wt");
        Persist out(&file);
        WriteDocument(out);
        size = file.Tell();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
    unlink(path.c_str());
}

void PersistReadFile(benchmark::State& state) {
    std::string path = DocumentPath();
    uint32_t size = 0;
    {
        FileStream file;
        file.Open(path.c_str(), "wt");
        Persist out(&file);
        WriteDocument(out);
        // Taken while the file is still open; the block then ends, and the stream with it, before
        // the loop opens the same path for reading.
        size = file.Tell();
    }
    for (auto _ : state) {
        FileStream file;
        file.Open(path.c_str(), "rt");
        Persist in(&file);
        benchmark::DoNotOptimize(ReadDocument(in));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
    unlink(path.c_str());
}

} // namespace

BENCHMARK(PersistWriteMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(PersistReadMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(PersistWriteFile)->Unit(benchmark::kMillisecond);
BENCHMARK(PersistReadFile)->Unit(benchmark::kMillisecond);
