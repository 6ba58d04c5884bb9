// Small helpers of the benchmarks that print their own tables: the process's resident memory, a median, a
// ratio that tolerates a missing figure, and lists of numbers given on the command line.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

// The process's resident set in megabytes, from the kernel's status file.
inline double ResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0.0;
}

// The middle value (of an even count, the upper of the two middle ones); 0 for none.
inline double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// a / b, or 0 when b is missing.
inline double Ratio(double a, double b) { return b > 0 ? a / b : 0.0; }

// "1000,10000" as numbers.
inline std::vector<int> ParseNumbers(const char* text) {
    std::vector<int> numbers;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        if (!item.empty()) {
            numbers.push_back(std::atoi(item.c_str()));
        }
    }
    return numbers;
}

} // namespace bench
