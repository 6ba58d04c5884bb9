// Documents of one outline object with many points, for the test and the benchmark that open them: a path,
// a stream and a retaining wall along a zigzag that snakes over the lot in ten lanes (so that a row of the
// ground crosses about a tenth of its edges), a deck on a near-circle and a raised region on the zigzag
// closed. The same kind and count always give the same text.
#pragma once

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace LargeOutlines {

enum class Kind { Path, Stream, Deck, RetWall, Region };

inline constexpr Kind AllKinds[] = {Kind::Path, Kind::Stream, Kind::Deck, Kind::RetWall, Kind::Region};

inline const char* ClassNameOf(Kind kind) {
    switch (kind) {
    case Kind::Path:
        return "Path";
    case Kind::Stream:
        return "Stream";
    case Kind::Deck:
        return "Deck";
    case Kind::RetWall:
        return "RetWall";
    case Kind::Region:
        return "Region";
    }
    return "";
}

struct Point {
    double x = 0;
    double z = 0;
};

// count points (a multiple of ten) in ten lanes across the lot, each lane a zigzag between its low and
// its high side, every other lane running back, so that one lane ends where the next begins.
inline std::vector<Point> Zigzag(int count) {
    constexpr int lanes = 10;
    const int perLane = count / lanes;
    std::vector<Point> points;
    points.reserve(size_t(count));
    for (int lane = 0; lane < lanes; ++lane) {
        const double low = 240.0 + 220.0 * lane;
        for (int j = 0; j < perLane; ++j) {
            const double along = 2208.0 * double(j) / double(perLane - 1);
            const double x = lane % 2 == 0 ? 240.0 + along : 2448.0 - along;
            points.push_back({x, j % 2 == 0 ? low : low + 180.0});
        }
    }
    return points;
}

// A circle of radius 600 about the middle of the lot with a slight wave on it.
inline std::vector<Point> NearCircle(int count) {
    std::vector<Point> points;
    points.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const double angle = 6.283185307179586 * double(i) / double(count);
        const double radius = 600.0 + 6.0 * std::sin(12.0 * angle);
        points.push_back({1344.0 + radius * std::cos(angle), 1344.0 + radius * std::sin(angle)});
    }
    return points;
}

namespace detail {

inline void Line(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
inline void Line(std::string& text, const char* format, ...) {
    char buffer[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    text += buffer;
    text += '\n';
}

// The outline's keys: every point with its sharpness and id and its channel values, then the channels'
// ranges ({min, max, per segment} each).
inline void Outline(std::string& text, const std::vector<Point>& points, bool closed, float sharpness,
                    const std::vector<float>& values, const std::vector<std::vector<float>>& ranges) {
    Line(text, "Closed=%d", closed ? 1 : 0);
    Line(text, "NumData=%zu", values.size());
    Line(text, "NumPoints=%zu", points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        Line(text, "P%zu=%.6f,%.6f,%.6f,%.6f,%zu", i, points[i].x, 0.0, points[i].z, sharpness, 1000 + i);
        for (size_t j = 0; j < values.size(); ++j) {
            Line(text, "D%zu,%zu=%.6f", i, j, values[j]);
        }
    }
    for (size_t j = 0; j < ranges.size(); ++j) {
        Line(text, "DataInfo%zu=%.6f,%.6f,%d", j, ranges[j][0], ranges[j][1], int(ranges[j][2]));
    }
}

inline void GroundKeys(std::string& text, const char* texture, float topologyHeight) {
    Line(text, "GroundTexture=%s", texture);
    Line(text, "GrassTexture=data\\region\\grass_shell.tga");
    Line(text, "TopologyHeight=%.6f", topologyHeight);
    Line(text, "RenderPriority=%u", 0x3800000u);
}

} // namespace detail

// The document of one object of the kind with count points, on the default ground.
inline std::string Document(Kind kind, int count) {
    std::string text;
    detail::Line(text, "FileVersion=102");
    detail::Line(text, "[Settings]=0");
    detail::Line(text, "[SceneObjects]=0");
    detail::Line(text, "[Class]=%s", ClassNameOf(kind));
    detail::Line(text, "Index=1");
    detail::Line(text, "Magic=1");
    detail::Line(text, "Index=-1");
    detail::Line(text, "Magic=0");
    switch (kind) {
    case Kind::Path:
        detail::GroundKeys(text, "data\\region\\patio3.jpg", 0.0f);
        detail::Outline(text, Zigzag(count), false, 0.0f, {36.0f}, {{12.0f, 360.0f, 0.0f}});
        break;
    case Kind::Stream:
        detail::GroundKeys(text, "data\\region\\patio3.jpg", 0.0f);
        detail::Outline(text, Zigzag(count), false, 0.0f, {42.0f}, {{24.0f, 120.0f, 0.0f}});
        break;
    case Kind::Region:
        detail::GroundKeys(text, "data\\region\\grass13.jpg", 12.0f);
        detail::Outline(text, Zigzag(count), true, 0.0f, {}, {});
        break;
    case Kind::Deck:
        detail::Line(text, "Texture=data\\deck_fence\\wood1.jpg");
        detail::Line(text, "Elevation=24.000000");
        detail::Line(text, "FrameHeight=9.500000");
        detail::Line(text, "BoardDir=0.000000");
        detail::Line(text, "RailHeight=36.000000");
        detail::Line(text, "RailSpacing=4.000000");
        detail::Line(text, "CapStyle=1");
        detail::Outline(text, NearCircle(count), true, 1.0f, {1.0f}, {{0.0f, 1.0f, 1.0f}});
        break;
    case Kind::RetWall:
        detail::Line(text, "Upright=1");
        detail::Line(text, "Level=0");
        detail::Line(text, "Texture=data\\retwall\\brick19.jpg");
        detail::Line(text, "UseCap=1");
        detail::Line(text, "CapTexture=data\\retwall\\brick7.jpg");
        detail::Outline(text, Zigzag(count), false, 0.0f, {12.0f, 24.0f}, {{6.0f, 60.0f, 0.0f}, {1.0f, 360.0f, 0.0f}});
        break;
    }
    // The plan view above the middle of the lot, and a perspective from its near side.
    detail::Line(text, "[ViewSettings 0]=");
    detail::Line(text, "Eye=1344.000000,4000.000000,1344.000000");
    detail::Line(text, "At=1344.000000,0.000000,1344.000000");
    detail::Line(text, "[ViewSettings 1]=");
    detail::Line(text, "Eye=1344.000000,900.000000,-200.000000");
    detail::Line(text, "At=1344.000000,0.000000,1344.000000");
    detail::Line(text, "ViewSetting=0");
    return text;
}

} // namespace LargeOutlines
