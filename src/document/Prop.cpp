// Property rows: builders, parsers and the rows' document keys.
#include "document/Prop.h"

#include "core/TextFormat.h"

#include <charconv>
#include <cstring>

namespace {

// Builds property rows from typed values and takes their parameter texts apart again. The builders
// write the value as text, turning the reserved numbers into the empty or no-selection text where
// the row allows them, and pack limits and label into one comma-separated string. ParseFloatParams
// and ParseChoiceParams read such strings back by position, so the field order here is shared by
// both sides. Neither parser reports an error: what the text lacks keeps its default or stays
// empty.
std::string FloatValueText(float value) {
    if (value == PropFloatBlank) {
        return {};
    }
    if (value == PropFloatNone) {
        return NoSelectionText;
    }
    return FormatFloat(value);
}

std::string IntValueText(int32_t value) {
    if (value == PropIntBlank) {
        return {};
    }
    if (value == PropIntNone) {
        return NoSelectionText;
    }
    return FormatInt(value);
}

// The reader of one number field of the number parameters: it takes the number at the cursor and
// moves past it, or fails and leaves the rest unread. Leading blanks and a plus sign are allowed.
template <class T> bool ReadNumberField(const char*& cursor, const char* end, T& out) {
    // A copy of the cursor is moved, so a failed read gives back even the skipped blanks. The
    // blanks and the plus sign are skipped by hand because std::from_chars accepts neither.
    const char* p = cursor;
    while (p < end && (*p == ' ' || *p == '\t')) {
        ++p;
    }
    if (p < end && *p == '+') {
        ++p;
    }
    const auto result = std::from_chars(p, end, out);
    // A number out of range for T fails here as well, and the output then keeps its earlier value.
    if (result.ec != std::errc()) {
        return false;
    }
    cursor = result.ptr;
    return true;
}

bool ReadComma(const char*& cursor, const char* end) {
    if (cursor < end && *cursor == ',') {
        ++cursor;
        return true;
    }
    return false;
}

bool IsLabelChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
           std::strchr(".=_+#$/", c) != nullptr;
}

} // namespace

Prop MakeFloatProp(int32_t id, UnitKind unit, float value, int32_t precision, float hardMin, float hardMax,
                   const std::string& label, float sliderMin, float sliderMax) {
    // The two slider ends have different reserved values: the none value stands for the lower hard
    // limit and the blank value for the upper one. Limits 0 and 10 with both left at their
    // defaults give a slider from 0 to 10.
    const float low = sliderMin == PropFloatNone ? hardMin : sliderMin;
    const float high = sliderMax == PropFloatBlank ? hardMax : sliderMax;
    std::string params = FormatInt(static_cast<int32_t>(unit)) + "," + FormatInt(precision) + "," +
                         FormatFloat(hardMin) + "," + FormatFloat(hardMax) + "," + FormatFloat(low) + "," +
                         FormatFloat(high) + "," + label;
    return Prop(id, FloatValueText(value), PropType::PropFloat, std::move(params));
}

Prop MakeIntRangeProp(int32_t id, int32_t value, int32_t minimum, int32_t maximum, const std::string& label,
                      int32_t sliderMin, int32_t sliderMax) {
    const int32_t low = sliderMin == PropIntNone ? minimum : sliderMin;
    const int32_t high = sliderMax == PropIntBlank ? maximum : sliderMax;
    // The row shares the type and layout of a float row, so ParseFloatParams reads it too. Limits
    // 1 and 9 with the label Rows give "0,0,1,9,1,9,Rows".
    std::string params = "0,0," + FormatInt(minimum) + "," + FormatInt(maximum) + "," + FormatInt(low) + "," +
                         FormatInt(high) + "," + label;
    return Prop(id, IntValueText(value), PropType::PropFloat, std::move(params));
}

Prop MakeChoiceProp(int32_t id, int32_t value, const std::string& params, PropType type) {
    return Prop(id, IntValueText(value), type, params);
}

Prop MakeIntProp(int32_t id, int32_t value, PropType type, const std::string& params) {
    // The reserved integers have no special meaning here: 2147483647 is written as its digits.
    return Prop(id, FormatInt(value), type, params);
}

Prop MakeColorProp(int32_t id, uint32_t value, PropType type, const std::string& params) {
    return Prop(id, FormatUInt(value), type, params);
}

FloatParams ParseFloatParams(const Prop& row) {
    FloatParams out;
    const char* cursor = row.params.data();
    const char* end = cursor + row.params.size();
    int32_t unit = 0;
    // Each field is read only when every field before it was; the label follows the sixth comma.
    if (!ReadNumberField(cursor, end, unit)) {
        return out;
    }
    out.unit = static_cast<UnitKind>(unit);
    if (!ReadComma(cursor, end) || !ReadNumberField(cursor, end, out.precision)) {
        return out;
    }
    // The order must match the one MakeFloatProp writes. When a field fails, those before it keep
    // what was read and the rest stay 0.
    float* floats[] = {&out.hardMin, &out.hardMax, &out.sliderMin, &out.sliderMax};
    for (float* field : floats) {
        if (!ReadComma(cursor, end) || !ReadNumberField(cursor, end, *field)) {
            return out;
        }
    }
    if (!ReadComma(cursor, end)) {
        return out;
    }
    // The label ends at the first character outside the allowed set: "Height (m)" is read as
    // "Height " with its trailing blank.
    while (cursor < end && IsLabelChar(*cursor) && out.label.size() < FloatParams::LabelCapacity) {
        out.label.push_back(*cursor++);
    }
    return out;
}

void ParseChoiceParams(const Prop& row, std::string& label, std::vector<std::string>& options) {
    options.clear();
    label.clear();
    bool first = true;
    size_t start = 0;
    const std::string& text = row.params;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) {
            comma = text.size();
        }
        // Empty items are passed over before the label is chosen, so ",Size,, Small,Large" gives
        // the label Size and the options Small and Large.
        if (comma > start) {
            std::string item = text.substr(start, comma - start);
            const size_t blanks = item.find_first_not_of(' ');
            // An item of blanks alone becomes an empty text but still counts, as the label or as
            // an option.
            item.erase(0, blanks == std::string::npos ? item.size() : blanks);
            if (first) {
                label = std::move(item);
                first = false;
            } else {
                options.push_back(std::move(item));
            }
        }
        start = comma + 1;
    }
}
