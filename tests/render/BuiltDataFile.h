// Reading a file of the build's data folder by its data path ("data\shader\model.fx"), for tests that
// check shipped content without the data file system.
#pragma once

#include "support/TestPaths.h"
#include <fstream>
#include <sstream>
#include <string>

inline bool ReadBuiltDataFile(const std::string& dataPath, std::string& text) {
    std::string path = BuiltDataPath(dataPath.substr(5));
    for (char& c : path) {
        c = c == '\\' ? '/' : c;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    text = bytes.str();
    return true;
}
