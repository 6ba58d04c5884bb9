// The kind-dependent work of the property tables: texts, keys and rows of each kind of value.
#include "document/PropertyTable.h"

#include "core/Persist.h"
#include "core/TextFormat.h"
#include "document/DocumentStrings.h"

namespace PropertyDetail {

// Handles whatever depends on the kind of a property value: float, signed integer, unsigned
// integer or text. The As functions and TextOf convert a value to one kind, while ParseLike,
// ZeroLike and ConvertLike take the wanted kind from a model value. WriteKey and ReadKey pick the
// document call for the kind, and MakeRow turns a value into a panel row. Text is the case left
// over after the other three, so a further kind would need its own branch in these functions.
float AsFloat(const PropertyValue& value) {
    if (const float* number = std::get_if<float>(&value)) {
        return *number;
    }
    if (const int32_t* integer = std::get_if<int32_t>(&value)) {
        // Whole numbers beyond 16777216 may be rounded, as a float has 24 bits of precision:
        // 16777217 becomes 16777216.
        return float(*integer);
    }
    if (const uint32_t* bits = std::get_if<uint32_t>(&value)) {
        return float(*bits);
    }
    return ParseFloat(std::get<std::string>(value));
}

int32_t AsInt(const PropertyValue& value) {
    if (const int32_t* integer = std::get_if<int32_t>(&value)) {
        return *integer;
    }
    if (const float* number = std::get_if<float>(&value)) {
        // The cast cuts toward zero, 2.9 to 2 and -2.9 to -2; the number must fit an int32_t.
        return int32_t(*number);
    }
    if (const uint32_t* bits = std::get_if<uint32_t>(&value)) {
        // The bits are kept, so 0xFFFFFFFF becomes -1, and AsUInt turns -1 back into 0xFFFFFFFF.
        return int32_t(*bits);
    }
    return ParseInt(std::get<std::string>(value));
}

uint32_t AsUInt(const PropertyValue& value) {
    if (const uint32_t* bits = std::get_if<uint32_t>(&value)) {
        return *bits;
    }
    // Floats and texts pass through the signed reading first, so a fraction is dropped here too.
    return uint32_t(AsInt(value));
}

std::string TextOf(const PropertyValue& value) {
    if (const float* number = std::get_if<float>(&value)) {
        return FormatFloat(*number);
    }
    if (const int32_t* integer = std::get_if<int32_t>(&value)) {
        return FormatInt(*integer);
    }
    if (const uint32_t* bits = std::get_if<uint32_t>(&value)) {
        return FormatUInt(*bits);
    }
    return std::get<std::string>(value);
}

PropertyValue ParseLike(const PropertyValue& model, const char* text) {
    // Just the kind of the model matters, not its value. The result has the same kind, so a
    // property does not change kind when the panel sends it text.
    if (std::holds_alternative<float>(model)) {
        return ParseFloat(text);
    }
    if (std::holds_alternative<int32_t>(model)) {
        return ParseInt(text);
    }
    if (std::holds_alternative<uint32_t>(model)) {
        // Colours come as "%u" texts; the integer reading keeps their bits.
        return uint32_t(ParseInt(text));
    }
    return std::string(text);
}

PropertyValue ZeroLike(const PropertyValue& model) {
    if (std::holds_alternative<float>(model)) {
        return 0.0f;
    }
    if (std::holds_alternative<int32_t>(model)) {
        return int32_t(0);
    }
    if (std::holds_alternative<uint32_t>(model)) {
        // The type is spelled out because a plain 0 would select the signed kind.
        return uint32_t(0);
    }
    return std::string();
}

// Unlike ParseLike, this starts from a typed value: 2.5 becomes 2 for an integer model and a
// formatted text for a text model.
PropertyValue ConvertLike(const PropertyValue& model, const PropertyValue& value) {
    if (std::holds_alternative<float>(model)) {
        return AsFloat(value);
    }
    if (std::holds_alternative<int32_t>(model)) {
        return AsInt(value);
    }
    if (std::holds_alternative<uint32_t>(model)) {
        return AsUInt(value);
    }
    return TextOf(value);
}

void WriteKey(Persist& writer, const char* key, const PropertyValue& value, uint32_t flags) {
    if (const float* number = std::get_if<float>(&value)) {
        writer.WriteFloat(key, *number);
    } else if (const int32_t* integer = std::get_if<int32_t>(&value)) {
        writer.WriteInt(key, *integer);
    } else if (const uint32_t* bits = std::get_if<uint32_t>(&value)) {
        // Unsigned values have their own call, so a colour with its top bit set is not written as
        // a negative number.
        writer.WriteUInt(key, *bits);
    } else if ((flags & PropertyFlags::MultiLine) != 0) {
        // The flag matters for texts alone, and ReadKey must be given the same one, since it
        // chooses between the matching pair of calls.
        writer.WriteText(key, std::get<std::string>(value));
    } else {
        writer.WriteString(key, std::get<std::string>(value));
    }
}

PropertyValue ReadKey(Persist& reader, const char* key, const PropertyValue& missing, const PropertyValue& nonFinite,
                      uint32_t flags) {
    // The fallback for a missing key also decides which kind is read, so it must have the
    // property's own kind.
    if (const float* number = std::get_if<float>(&missing)) {
        float out = 0.0f;
        // Only floats can be non-finite, so that second fallback is used here alone; it may be of
        // another kind, as AsFloat converts it.
        reader.ReadFloat(key, out, *number, AsFloat(nonFinite));
        return out;
    }
    if (const int32_t* integer = std::get_if<int32_t>(&missing)) {
        int32_t out = 0;
        reader.ReadInt(key, out, *integer);
        return out;
    }
    if (const uint32_t* bits = std::get_if<uint32_t>(&missing)) {
        uint32_t out = 0;
        reader.ReadUInt(key, out, *bits);
        return out;
    }
    std::string out;
    const std::string& fallback = std::get<std::string>(missing);
    if ((flags & PropertyFlags::MultiLine) != 0) {
        reader.ReadText(key, out, fallback.c_str());
    } else {
        reader.ReadString(key, out, fallback.c_str());
    }
    return out;
}

Prop MakeRow(int32_t id, const PropertyRow& row, const PropertyValue* value) {
    std::string label = row.label;
    // A text id wins over the label function, and both win over the fixed label.
    if (row.labelText != 0) {
        label = DocumentStringFirstPart(row.labelText);
    } else if (row.labelOf != nullptr) {
        label = row.labelOf();
    }
    if (value == nullptr) {
        // Without a value the label itself fills the row's value text, and the parameters stay
        // empty.
        return Prop(id, label, row.type);
    }
    switch (row.type) {
    case PropType::PropFloat:
        if (row.wholeNumbers) {
            // The limits are cut to whole numbers, 0.5 and 10.9 to 0 and 10. The row's slider
            // limits are not passed on, so the slider spans the hard range.
            return MakeIntRangeProp(id, AsInt(*value), int32_t(row.hardMin), int32_t(row.hardMax), label);
        }
        return MakeFloatProp(id, row.unit, AsFloat(*value), row.precision, row.hardMin, row.hardMax, label,
                             row.sliderMin, row.sliderMax);
    case PropType::PropCheckbox:
    case PropType::PropRadio:
        return MakeChoiceProp(id, AsInt(*value), label, row.type);
    case PropType::PropChoice:
        // The label text becomes the whole parameter string, so for a choice it has to carry the
        // options too, as in "Size,Small,Large".
        return MakeIntProp(id, AsInt(*value), row.type, label);
    case PropType::PropColor:
        return MakeColorProp(id, AsUInt(*value), row.type, label);
    default:
        // The folder is handed on just for the types that end up here, such as textures and
        // models.
        return Prop(id, TextOf(*value), row.type, label, row.folder);
    }
}

} // namespace PropertyDetail
