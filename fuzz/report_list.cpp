// Fuzz target: the crash reporter's list file, "Snagwell.ini", on arbitrary bytes.
#include "reporter/ReportFiles.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<ListedFile> entries = ParseFileList(text);
    if (entries.size() > 999) {
        __builtin_trap();
    }
    for (const ListedFile& entry : entries) {
        // Every piece is there and holds none of the separators.
        for (const std::string* piece : {&entry.file, &entry.description, &entry.type}) {
            if (piece->empty() || piece->find_first_of(",\r\n") != std::string::npos) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
