// The document keys of control-point outlines.
#include "core/Persist.h"
#include "core/TextFormat.h"
#include "document/ControlPointOutline.h"

#include <cmath>
#include <string_view>
#include <vector>

namespace {

std::string PointKey(int32_t i) { return "P" + FormatInt(i); }
std::string ValueKey(int32_t i, int32_t j) { return "D" + FormatInt(i) + "," + FormatInt(j); }
std::string InfoKey(int32_t j) { return "DataInfo" + FormatInt(j); }

// The first count comma-separated fields of a text; missing fields are empty.
std::vector<std::string_view> SplitFields(std::string_view text, size_t count) {
    std::vector<std::string_view> fields(count);
    for (size_t k = 0; k < count && !text.empty(); ++k) {
        const size_t comma = text.find(',');
        fields[k] = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    return fields;
}

// A number field of a document; one that is no finite number reads as 0, the value of a missing field.
float FloatField(Persist& reader, const std::vector<std::string_view>& fields, size_t k, const std::string& key) {
    const float value = ParseFloat(fields[k]);
    if (std::isfinite(value)) {
        return value;
    }
    reader.ReportNonFinite(key.c_str(), fields[k]);
    return 0.0f;
}

} // namespace

void ControlPointOutline::Save(Persist& writer) const {
    writer.WriteBool("Closed", closed);
    writer.WriteInt("NumData", GetChannelCount());
    writer.WriteInt("NumPoints", GetPointCount());
    for (int32_t i = 0; i < GetPointCount(); ++i) {
        const auto at = static_cast<size_t>(i);
        const Vec3 w = points[at].Transform(matrix);
        writer.WriteString(PointKey(i).c_str(), FormatFloat(w.x) + "," + FormatFloat(w.y) + "," + FormatFloat(w.z) +
                                                    "," + FormatFloat(sharpness[at]) + "," + FormatInt(ids[at]));
        for (int32_t j = 0; j < GetChannelCount(); ++j) {
            writer.WriteString(ValueKey(i, j).c_str(), FormatFloat(channels[static_cast<size_t>(j)].values[at]));
        }
    }
    for (int32_t j = 0; j < GetChannelCount(); ++j) {
        const OutlineDataChannel& c = channels[static_cast<size_t>(j)];
        writer.WriteString(InfoKey(j).c_str(),
                           FormatFloat(c.min) + "," + FormatFloat(c.max) + "," + FormatInt(c.perSegment ? 1 : 0));
    }
}

bool ControlPointOutline::Load(Persist& reader) {
    bool closedRead = false;
    int32_t channelCount = 0;
    int32_t pointCount = 0;
    reader.ReadBool("Closed", closedRead, false);
    reader.ReadInt("NumData", channelCount, 0);
    reader.ReadInt("NumPoints", pointCount, 0);
    // The counts say how many lines follow; an outline whose counts the lines do not bear out is
    // damaged, and so is the document that holds it.
    if (channelCount < 0 || channelCount > MaxChannels || pointCount < 0 || pointCount > MaxPoints) {
        reader.ReportDamage("an outline of " + FormatInt(pointCount) + " points and " + FormatInt(channelCount) +
                            " channels");
        return false;
    }
    // Each point's line is promised by the count; the channel values and the channels' ranges are not,
    // and read as their defaults when they are left out.
    auto missing = [&reader](const std::string& key) {
        reader.ReportDamage("an outline lacks its line " + key);
        return false;
    };
    // Read apart first, so that a damaged outline leaves this one as it was.
    std::vector<OutlineDataChannel> readChannels(static_cast<size_t>(channelCount));
    for (OutlineDataChannel& c : readChannels) {
        c.values.assign(static_cast<size_t>(pointCount), 0.0f);
    }
    std::vector<Vec3> read(static_cast<size_t>(pointCount));
    std::vector<float> readSharpness(static_cast<size_t>(pointCount));
    std::vector<int32_t> readIds(static_cast<size_t>(pointCount));
    std::string text;
    for (int32_t i = 0; i < pointCount; ++i) {
        const auto at = static_cast<size_t>(i);
        // "x,y,z,sharpness,id"; fields the text lacks read as 0.
        const std::string pointKey = PointKey(i);
        if (!reader.ReadString(pointKey.c_str(), text, "0,0,0,0,0")) {
            return missing(pointKey);
        }
        const std::vector<std::string_view> fields = SplitFields(text, 5);
        read[at] = Vec3(FloatField(reader, fields, 0, pointKey), FloatField(reader, fields, 1, pointKey),
                        FloatField(reader, fields, 2, pointKey));
        readSharpness[at] = FloatField(reader, fields, 3, pointKey);
        readIds[at] = ParseInt(fields[4]);
        for (int32_t j = 0; j < channelCount; ++j) {
            const std::string valueKey = ValueKey(i, j);
            reader.ReadString(valueKey.c_str(), text, "0");
            readChannels[static_cast<size_t>(j)].values[at] = FloatField(reader, SplitFields(text, 1), 0, valueKey);
        }
    }
    for (int32_t j = 0; j < channelCount; ++j) {
        // "min,max,perSegment".
        const std::string infoKey = InfoKey(j);
        reader.ReadString(infoKey.c_str(), text, "0");
        const std::vector<std::string_view> fields = SplitFields(text, 3);
        OutlineDataChannel& c = readChannels[static_cast<size_t>(j)];
        c.min = FloatField(reader, fields, 0, infoKey);
        c.max = FloatField(reader, fields, 1, infoKey);
        c.perSegment = ParseInt(fields[2]) != 0;
    }
    Set(Matrix::Identity(), read, readSharpness.data(), closedRead, &readIds);
    channels = std::move(readChannels);
    return true;
}
