// Fuzz target: the data archive reader over arbitrary files, and the unpacking of whatever entries
// it accepts.
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/ArchiveSource.h"
#include "FuzzScratch.h"

// Copies each input to the scratch file, loads it as an archive and opens every listed entry in
// binary and text mode. An archive that fails to load is a normal outcome; an accepted one must
// deliver all its entries.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string& s_path = fuzz::ScratchFile(".dat");
    std::FILE* file = s_path.empty() ? nullptr : std::fopen(s_path.c_str(), "wb");
    if (!file) {
        return 0;
    }
    std::fwrite(data, 1, size, file);
    // Closing flushes the buffered bytes, so Load sees the whole input.
    std::fclose(file);
    ArchiveSource source;
    if (source.Load(s_path)) {
        for (const ArchiveSource::Entry& entry : source.GetEntries()) {
            std::unique_ptr<DataStream> binary = source.Open(entry.name, true);
            std::unique_ptr<DataStream> text = source.Open(entry.name, false);
            // Binary data must match the listed size exactly, while text may come out shorter but
            // not longer.
            if (!binary || !text || binary->Size() != entry.size || text->Size() > entry.size) {
                __builtin_trap();
            }
        }
        std::vector<std::string> listed;
        source.List(FileKind::Text, "data\\", listed);
    }
    return 0;
}
