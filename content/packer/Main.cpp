// qm_pack: packs folders of content into data archives.
//   qm_pack [--key N] INSTALL_FOLDER FOLDER ARCHIVE   packs INSTALL_FOLDER/FOLDER (e.g. data\tree) into ARCHIVE
//   qm_pack [--key N] --data INSTALL_FOLDER OUT_FOLDER  packs each top-level part of INSTALL_FOLDER/data
// N is the scrambling key of entries whose size has a low byte of 0 (default: the built-in key).
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ArchiveWriter.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: qm_pack [--key N] INSTALL_FOLDER FOLDER ARCHIVE\n"
                         "       qm_pack [--key N] --data INSTALL_FOLDER OUT_FOLDER\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    uint8_t key = ArchiveFormat::DefaultKey;
    bool data = false;
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--key" && i + 1 < args.size()) {
            const std::string& text = args[++i];
            unsigned value = 0;
            const char* first = text.data();
            int base = 10;
            if (text.rfind("0x", 0) == 0) {
                first += 2;
                base = 16;
            }
            auto [end, error] = std::from_chars(first, text.data() + text.size(), value, base);
            if (error != std::errc() || end != text.data() + text.size()) {
                return Usage();
            }
            if (value == 0 || value > 255) {
                std::fprintf(stderr, "qm_pack: the key must be a byte from 1 to 255\n");
                return 2;
            }
            key = uint8_t(value);
        } else if (args[i] == "--data") {
            data = true;
        } else {
            positional.push_back(args[i]);
        }
    }
    std::string error;
    bool ok = false;
    if (data && positional.size() == 2) {
        ok = PackDataFolder(positional[0], positional[1], key, error);
    } else if (!data && positional.size() == 3) {
        ok = PackFolder(positional[0], positional[1], positional[2], key, error);
    } else {
        return Usage();
    }
    if (!ok) {
        std::fprintf(stderr, "qm_pack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
