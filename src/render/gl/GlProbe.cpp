/*
 * Writes the limits of a headless OpenGL context as lines of text and reads such text back into
 * limits. The writer makes the context, copies its limits out line by line and closes with an end
 * line; without a context it gives a single line with the reason. The reader collects values until
 * it meets the end line, and takes text that stops before it as no answer. Both sides must use the
 * same keys, since a key the reader does not know is passed over in silence.
 */
#include "render/gl/GlProbe.h"

#include <cstdlib>
#include <sstream>

namespace {

// The answer is one "name=value" line per limit, then "end"; or "unavailable=reason".
constexpr const char* UnavailableKey = "unavailable";
constexpr const char* EndLine = "end";

// A value on one line: the driver's texts keep to one, but nothing is taken on trust.
std::string OneLine(std::string text) {
    // A line break inside a value would start a new line for the reader, which would take the rest
    // for another key or, without an equals sign, give up on the whole answer.
    for (char& c : text) {
        c = c == '\n' || c == '\r' ? ' ' : c;
    }
    return text;
}

} // namespace

std::string ProbeAdapter() {
    std::string reason;
    const std::unique_ptr<GlContext> context = GlContext::CreateHeadless(reason);
    std::ostringstream out;
    if (context == nullptr) {
        // No end line follows, because the reader returns as soon as it meets this key.
        out << UnavailableKey << '=' << OneLine(reason) << '\n';
        return out.str();
    }
    const GlLimits& limits = context->GetLimits();
    out << "vendor=" << OneLine(limits.vendor) << '\n'
        << "renderer=" << OneLine(limits.renderer) << '\n'
        << "version=" << OneLine(limits.version) << '\n'
        << "major=" << limits.major << '\n'
        << "minor=" << limits.minor << '\n'
        << "maxTextureSize=" << limits.maxTextureSize << '\n'
        << "maxTextureUnits=" << limits.maxTextureUnits << '\n'
        << "maxSamples=" << limits.maxSamples << '\n'
        << "clipControl=" << (limits.clipControl ? 1 : 0) << '\n'
        << "textureMemory=" << limits.textureMemory << '\n'
        << EndLine << '\n';
    return out.str();
}

ProbeAnswer ReadAdapterProbe(const std::string& text, GlLimits& limits, std::string& reason) {
    // Values gather in a local copy and reach the caller at the end line, so a broken answer
    // leaves the caller's limits as they were.
    GlLimits read;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line == EndLine) {
            limits = read;
            return ProbeAnswer::Limits;
        }
        // Splits at the first equals sign, so a value may hold more of them: version=4.6 a=b gives
        // the value 4.6 a=b.
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            return ProbeAnswer::None;
        }
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        // Done for every line before the key is known. Text such as a vendor name gives 0, which
        // the text keys do not use.
        const long long number = std::atoll(value.c_str());
        if (key == UnavailableKey) {
            reason = value;
            return ProbeAnswer::Unavailable;
        } else if (key == "vendor") {
            read.vendor = value;
        } else if (key == "renderer") {
            read.renderer = value;
        } else if (key == "version") {
            read.version = value;
        } else if (key == "major") {
            read.major = int32_t(number);
        } else if (key == "minor") {
            read.minor = int32_t(number);
        } else if (key == "maxTextureSize") {
            read.maxTextureSize = int32_t(number);
        } else if (key == "maxTextureUnits") {
            read.maxTextureUnits = int32_t(number);
        } else if (key == "maxSamples") {
            read.maxSamples = int32_t(number);
        } else if (key == "clipControl") {
            read.clipControl = number != 0;
        } else if (key == "textureMemory") {
            // Parsed again as unsigned, to cover the full 64-bit range of the field.
            read.textureMemory = uint64_t(std::strtoull(value.c_str(), nullptr, 10));
        }
    }
    return ProbeAnswer::None;
}
