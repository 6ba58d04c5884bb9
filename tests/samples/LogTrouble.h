// The lines of a log that report something wrong, for the tests that hold the shipped content to opening
// without a warning.
#pragma once

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

// The log's lines that report something wrong: a warning, an error, or a file that is not there.
inline std::vector<std::string> TroubleLines(const std::string& log) {
    std::vector<std::string> out;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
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
