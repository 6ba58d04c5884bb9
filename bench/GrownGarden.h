// Gardens of many plants and rocks, grown from a sample garden's document for the benchmarks that watch
// how the program scales: everything of the sample stays, and copies of its own plants and rocks, taken
// in turn, are strewn over the ground they cover until the garden holds the number asked for. Each copy
// keeps its model, size and turn and places itself on the ground when the garden is opened, as a plant
// or rock of the sample does. The same sample, count and seed always give the same document.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

// The sample with most plants and rocks on shaped ground (slopes and height grids): what the grown
// gardens start from unless a benchmark says otherwise.
inline constexpr const char* GrowingSample = "Hillside Stream";

namespace detail {

struct Block {
    std::vector<std::string> lines;
    size_t posLine = 0;
};

inline bool StartsWith(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

// A small repeatable generator, so that a garden is the same on every machine.
inline uint32_t NextRandom(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}
inline float Uniform(uint32_t& state, float low, float high) {
    return low + (high - low) * float(NextRandom(state) & 0xFFFFFF) / float(0xFFFFFF);
}

} // namespace detail

// The sample's document with as many plants and rocks added as make `count` in all; empty with the reason
// when the text is no document with a plant or a rock to copy.
inline std::string GrowGarden(const std::string& sampleText, int count, std::string& reason, uint32_t seed = 1) {
    // Documents end their lines as the writer's system does; the grown one keeps the sample's ends.
    std::vector<std::string> lines;
    std::string end = "\n";
    {
        std::istringstream in(sampleText);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
                end = "\r\n";
            }
            lines.push_back(line);
        }
    }
    // The sample's plants and rocks, and the largest handle index any object of it carries.
    std::vector<detail::Block> templates;
    long largestIndex = 0;
    size_t filterLine = lines.size();
    float minX = 1e30f, maxX = -1e30f, minZ = 1e30f, maxZ = -1e30f;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (detail::StartsWith(line, "Index=")) {
            largestIndex = std::max(largestIndex, std::strtol(line.c_str() + 6, nullptr, 10));
        }
        if (detail::StartsWith(line, "FilterCount=") && filterLine == lines.size()) {
            filterLine = i;
        }
        if (line != "[Class]=Plant" && line != "[Class]=Rock") {
            continue;
        }
        detail::Block block;
        for (size_t j = i; j < lines.size(); ++j) {
            if (j > i && (detail::StartsWith(lines[j], "[") || detail::StartsWith(lines[j], "FilterCount="))) {
                break;
            }
            if (detail::StartsWith(lines[j], "Pos=")) {
                block.posLine = block.lines.size();
                float x = 0, y = 0, z = 0;
                if (std::sscanf(lines[j].c_str() + 4, "%f,%f,%f", &x, &y, &z) == 3) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minZ = std::min(minZ, z);
                    maxZ = std::max(maxZ, z);
                }
            }
            block.lines.push_back(lines[j]);
        }
        if (block.posLine != 0) {
            templates.push_back(std::move(block));
        }
    }
    if (templates.empty() || filterLine == lines.size()) {
        reason = "the sample has no plant or rock to grow from";
        return {};
    }

    std::ostringstream out;
    for (size_t i = 0; i < filterLine; ++i) {
        out << lines[i] << end;
    }
    uint32_t state = seed;
    long index = largestIndex + 1;
    for (int made = int(templates.size()); made < count; ++made, ++index) {
        const detail::Block& from = templates[size_t(made) % templates.size()];
        // The copy's own handle is new; it belongs to no group, whatever group its model belonged to.
        int handles = 0;
        for (size_t j = 0; j < from.lines.size(); ++j) {
            const std::string& line = from.lines[j];
            if (j == from.posLine) {
                char text[96];
                std::snprintf(text, sizeof text, "Pos=%f,%f,%f", detail::Uniform(state, minX, maxX), 0.0,
                              detail::Uniform(state, minZ, maxZ));
                out << text << end;
            } else if (detail::StartsWith(line, "Index=")) {
                out << "Index=" << (handles == 0 ? index : -1) << end;
            } else if (detail::StartsWith(line, "Magic=")) {
                out << "Magic=" << (handles++ == 0 ? 7 : 0) << end;
            } else {
                out << line << end;
            }
        }
    }
    for (size_t i = filterLine; i < lines.size(); ++i) {
        out << lines[i] << end;
    }
    return out.str();
}

// GrowGarden from the sample file into a new file; false with the reason when either file fails.
inline bool WriteGrownGarden(const std::string& samplePath, int count, const std::string& outPath, std::string& reason,
                             uint32_t seed = 1) {
    std::ifstream in(samplePath, std::ios::binary);
    if (!in) {
        reason = "cannot read " + samplePath;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const std::string grown = GrowGarden(text.str(), count, reason, seed);
    if (grown.empty()) {
        return false;
    }
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    out << grown;
    if (!out.flush()) {
        reason = "cannot write " + outPath;
        return false;
    }
    return true;
}

} // namespace bench
