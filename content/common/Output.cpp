// Writing generated files into the data folder.
#include "common/Output.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace Content {

// Puts a generator's bytes on disk below one folder and turns trouble into an exit code. The
// constructor takes the folder, Save checks, compares and writes one file, and each problem they
// report sets a flag that is not cleared again, so Finish gives its answer after the last Save.
std::string SkinPicturePath(int id) { return "ui/skin/" + std::to_string(id) + ".bmp"; }

Output::Output(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: %s DATA_FOLDER\n", argc > 0 ? argv[0] : "generator");
        failed = true;
        return;
    }
    dataFolder = argv[1];
}

static bool SameContent(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::vector<uint8_t> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return old == bytes;
}

void Output::Save(const std::string& relativePath, const std::vector<uint8_t>& bytes) {
    // Bad arguments leave the folder empty with the failure already noted, so saving does nothing
    // and Finish still returns 1.
    if (dataFolder.empty()) {
        return;
    }
    if (bytes.empty()) {
        std::fprintf(stderr, "%s: nothing to write (the encoder failed)\n", relativePath.c_str());
        failed = true;
        return;
    }
    std::filesystem::path path = std::filesystem::path(dataFolder) / relativePath;
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) {
        std::fprintf(stderr, "%s: cannot make the folder: %s\n", path.c_str(), error.message().c_str());
        failed = true;
        return;
    }
    if (SameContent(path, bytes)) {
        return;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes the buffered bytes, so a write that fails only then, on a full disk for
    // instance, still shows in the test below.
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write the file\n", path.c_str());
        failed = true;
    }
}

int Output::Finish() const { return failed ? 1 : 0; }

} // namespace Content
