// One property row as the property panel sees it: the object's id for the value, the value as text,
// the row type that chooses the panel's group window, and the type's parameter and extra texts. The
// builders make the rows every object reports, and the parsers read number and choice parameters
// back.
#pragma once

#include "core/Forward.h"
#include "core/Units.h"

#include <cstdint>
#include <string>
#include <vector>

// The sixteen row types.
enum class PropType : int32_t {
    PropTitle = 0,
    PropGroup = 1,
    PropStatic = 2,
    PropString = 3,
    PropFloat = 4,
    PropTexture = 5,
    PropModel = 6,
    PropStyle = 7,
    PropButton = 8,
    PropToggle = 9,
    PropCheckbox = 10,
    PropChoice = 11,
    PropColor = 12,
    PropCamera = 13,
    PropText = 14,
    PropRadio = 15,
};

// The value text of a row for which this object has no value; the empty text means the selected
// objects disagree or no value is known.
inline constexpr const char* NoSelectionText = "(NOSEL)";

// Reserved numeric arguments of the builders: they give the empty text or NoSelectionText, and as
// slider limits they stand for the hard limit.
inline constexpr float PropFloatBlank = 9999999.0f;
inline constexpr float PropFloatNone = -9999999.0f;
inline constexpr int32_t PropIntBlank = 2147483647;
inline constexpr int32_t PropIntNone = -2147483647;

struct Prop {
    Prop() = default;
    Prop(int32_t id_, std::string value_, PropType type_, std::string params_ = {}, std::string extra_ = {})
        : id(id_), value(std::move(value_)), type(type_), params(std::move(params_)), extra(std::move(extra_)) {}

    std::string GetParams() const { return params; }
    // The value text under the key "ID<id>", as a multi-line text; a missing key gives the empty text.
    void Load(Persist& reader);
    void Save(Persist& writer) const;

    int32_t id = 0;
    std::string value;
    PropType type = PropType::PropTitle;
    std::string params;
    // The folder the art browser opens, for art rows.
    std::string extra;
};

// A number row: params "unit,precision,min,max,sliderMin,sliderMax,label".
Prop MakeFloatProp(int32_t id, UnitKind unit, float value, int32_t precision, float hardMin, float hardMax,
                   const std::string& label, float sliderMin = PropFloatNone, float sliderMax = PropFloatBlank);
// A number row of an integer, unit Number and precision 0.
Prop MakeIntRangeProp(int32_t id, int32_t value, int32_t minimum, int32_t maximum, const std::string& label,
                      int32_t sliderMin = PropIntNone, int32_t sliderMax = PropIntBlank);
// A row of the type whose value is an integer with the reserved blank and none values (check boxes).
Prop MakeChoiceProp(int32_t id, int32_t value, const std::string& params, PropType type);
// A row whose value is "%d" with no reserved values (choice lists).
Prop MakeIntProp(int32_t id, int32_t value, PropType type, const std::string& params);
// A row whose value is "%u" (colours as 0xFFRRGGBB).
Prop MakeColorProp(int32_t id, uint32_t value, PropType type, const std::string& params);

// The number parameters of a row. The label is read as far as it consists of letters, digits, blanks
// and . = _ + # $ /, and at most LabelCapacity characters; fields the text lacks read as 0.
struct FloatParams {
    static constexpr size_t LabelCapacity = 299;
    UnitKind unit = UnitKind::Number;
    int32_t precision = 0;
    float hardMin = 0.0f;
    float hardMax = 0.0f;
    float sliderMin = 0.0f;
    float sliderMax = 0.0f;
    std::string label;
};
FloatParams ParseFloatParams(const Prop& row);

// The label and options of a choice row: the params split at commas, empty items dropped and the
// leading blanks of each item skipped; the first item is the label.
void ParseChoiceParams(const Prop& row, std::string& label, std::vector<std::string>& options);
