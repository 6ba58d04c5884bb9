// The lines of a log that report something wrong, for the tests that hold the shipped content to opening
// without a warning.
#pragma once

#include "support/TestPaths.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// Whether the line reports the texture after the last of a numbered sequence (an effect's frames
// "splash00.tga", "splash01.tga" ...), which the sequence's loader asks for to find where it ends.
inline bool IsSequenceEnd(const std::string& line) {
    static const std::regex missing("Texture (.*[^0-9])([0-9]{2})(\\.[a-z]+) not found, loading default");
    std::smatch match;
    if (!std::regex_search(line, match, missing)) {
        return false;
    }
    const int number = std::stoi(match[2].str());
    char previous[8];
    std::snprintf(previous, sizeof(previous), "%02d", number - 1);
    std::string path = match[1].str() + previous + match[3].str();
    std::replace(path.begin(), path.end(), '\\', '/');
    return number > 0 && std::filesystem::exists(BuildPath(path));
}

// The log's lines that report something wrong: a warning, an error, or a file that is not there.
inline std::vector<std::string> TroubleLines(const std::string& log) {
    std::vector<std::string> out;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (IsSequenceEnd(line)) {
            continue;
        }
        std::string lower = line;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        for (const char* word : {"warning", "error", "not found", "cannot", "failed", "missing"}) {
            if (lower.find(word) != std::string::npos) {
                out.push_back(line);
                break;
            }
        }
    }
    return out;
}
