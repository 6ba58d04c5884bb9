/*
 * Makes a scratch folder below the current directory, lets a test write files into it, and deletes
 * it with its contents on destruction. If the folder cannot be made, the path stays empty and
 * nothing is deleted.
 */
#include "TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

#include "platform/FileSystem.h"

ScratchFolder::ScratchFolder() {
    char pattern[] = "scratch_XXXXXX";
    if (mkdtemp(pattern)) {
        path = Platform::GetCurrentDirectory() + "/" + pattern;
    }
}

ScratchFolder::~ScratchFolder() {
    if (!path.empty()) {
        std::system(("rm -rf '" + path + "'").c_str());
    }
}

void ScratchFolder::Write(const std::string& relative, const std::string& bytes) const {
    std::string full = path + "/" + relative;
    // Creates the parent folders from the outside in: for data/sound/rain.wav first data, then
    // data/sound.
    for (size_t slash = full.find('/', path.size() + 1); slash != std::string::npos;
         slash = full.find('/', slash + 1)) {
        Platform::CreateDirectory(full.substr(0, slash));
    }
    std::ofstream out(full, std::ios::binary);
    out << bytes;
    ASSERT_TRUE(out.good()) << full;
}
