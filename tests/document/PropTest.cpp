/*
 * Fixes the text form of property rows and what is done with them. Builders turn numbers into a
 * value text and a comma-separated parameter text, and the parsers take that parameter text apart
 * again, so both sides depend on the same field order with the label at the end. Special blank and
 * no-selection numbers become an empty text or "(NOSEL)". Props then finds rows by id and converts
 * their texts, and MergeProps reduces the rows of several objects to the values they agree on.
 */
#include "document/Props.h"

#include "DocumentFixture.h"

#include <climits>

TEST(Prop, FloatRowsCarryTheirParameters) {
    const Prop pitch = MakeFloatProp(7, UnitKind::Angle, 30.0f, 0, 0.0f, 70.0f, "Pitch");
    EXPECT_EQ(pitch.type, PropType::PropFloat);
    EXPECT_EQ(pitch.value, "30.000000");
    // The fields are unit, precision, hard minimum and maximum, slider minimum and maximum, then
    // label. Without a slider range of its own a row repeats the hard one, 0 to 70 here.
    EXPECT_EQ(pitch.params, "2,0,0.000000,70.000000,0.000000,70.000000,Pitch");
    EXPECT_EQ(MakeFloatProp(1, UnitKind::Length, PropFloatBlank, 1, 0, 10, "W").value, "");
    EXPECT_EQ(MakeFloatProp(1, UnitKind::Length, PropFloatNone, 1, 0, 10, "W").value, "(NOSEL)");
    EXPECT_EQ(MakeFloatProp(1, UnitKind::Length, 1, 1, 0, 10, "W", 2, 5).params,
              "1,1,0.000000,10.000000,2.000000,5.000000,W");

    // The smallest int is an ordinary value and must not be taken for one of the special numbers.
    EXPECT_EQ(MakeIntRangeProp(2, INT_MIN, 0, 9, "N").value, "-2147483648");
    EXPECT_EQ(MakeIntRangeProp(2, PropIntNone, 0, 9, "N").value, "(NOSEL)");
    // Only the slider's minimum is given, so its maximum comes from the hard maximum: 0 to 9, then
    // 1 to 9.
    EXPECT_EQ(MakeIntRangeProp(2, PropIntBlank, 0, 9, "N", 1).params, "0,0,0,9,1,9,N");
    EXPECT_EQ(MakeChoiceProp(3, PropIntBlank, "Show", PropType::PropCheckbox).value, "");
    // This builder writes the blank number out as digits, whereas MakeChoiceProp above turns the
    // same number into an empty text.
    EXPECT_EQ(MakeIntProp(4, PropIntBlank, PropType::PropChoice, "Kind,a,b").value, "2147483647");
    // Colours are written as unsigned decimals, so a set top bit gives no minus sign.
    EXPECT_EQ(MakeColorProp(5, 0xFF102030u, PropType::PropColor, "Colour").value, "4279246896");
}

TEST(Prop, ParsersReadWhatTheBuildersWrite) {
    const FloatParams p = ParseFloatParams(MakeFloatProp(1, UnitKind::Length, 3, 2, -5, 50, "Rock size (ft)", 0, 20));
    EXPECT_EQ(p.unit, UnitKind::Length);
    EXPECT_EQ(p.precision, 2);
    EXPECT_EQ(p.hardMin, -5.0f);
    EXPECT_EQ(p.hardMax, 50.0f);
    EXPECT_EQ(p.sliderMin, 0.0f);
    EXPECT_EQ(p.sliderMax, 20.0f);
    EXPECT_EQ(p.label, "Rock size "); // the reading stops at the parenthesis
    // Parameters that break off early still give the fields that are present; the label is then
    // empty.
    EXPECT_EQ(ParseFloatParams(Prop(1, "", PropType::PropFloat, "1,3")).precision, 3);
    EXPECT_EQ(ParseFloatParams(Prop(1, "", PropType::PropFloat, "1,3")).label, "");
    EXPECT_EQ(ParseFloatParams(Prop(1, "", PropType::PropFloat, "0,0,0,1,0,1,Width:")).label, "Width");
    EXPECT_EQ(ParseFloatParams(Prop(1, "", PropType::PropFloat, "0,0,0,1,0,1," + std::string(400, 'a'))).label.size(),
              FloatParams::LabelCapacity);

    std::string label;
    // The old entry checks that the parser empties the list before filling it.
    std::vector<std::string> options{"stale"};
    ParseChoiceParams(Prop(1, "", PropType::PropChoice, "Shape, Round,,Square "), label, options);
    EXPECT_EQ(label, "Shape");
    // An empty option between two commas is skipped, and a space is removed in front of an option
    // but kept behind it.
    EXPECT_EQ(options, (std::vector<std::string>{"Round", "Square "}));
    ParseChoiceParams(Prop(1, "", PropType::PropChoice, "Only a label"), label, options);
    EXPECT_EQ(label, "Only a label");
    EXPECT_TRUE(options.empty());
}

TEST(Props, FindEraseAndTypedQueries) {
    Props list;
    list.Add(Prop(4, "12", PropType::PropFloat));
    list.Add(Prop(9, "2.5", PropType::PropFloat));
    list.Add(Prop(11, "hello", PropType::PropString));
    bool found = false;
    EXPECT_EQ(list.GetInt(4, -1, &found), 12);
    EXPECT_TRUE(found);
    EXPECT_TRUE(list.GetBool(4, false));
    EXPECT_FLOAT_EQ(list.GetFloat(9, 0), 2.5f);
    EXPECT_EQ(list.GetString(11, ""), "hello");
    EXPECT_EQ(list.GetInt(5, -1, &found), -1);
    EXPECT_FALSE(found);
    EXPECT_EQ(list.Erase(list.Find(9)), 1);
    // Find gives a position, not a lasting key: erasing row 9 moves row 11 from 2 to 1.
    EXPECT_EQ(list.Find(11), 1);
    EXPECT_EQ(list.Find(9), -1);
}

namespace {

// An object that reports one row with a given value.
class RowObject : public fixture::Text {
public:
    using Text::Text;
    // The row has the same id in every object, so the merge has one row to compare across them.
    void GetProps(Props& list) override { list.Add(Prop(1, value, PropType::PropString)); }
    std::string value;
};

struct MergeCase {
    const char* name;
    std::vector<std::string> values;
    std::string merged;
};

class PropsMerge : public testing::TestWithParam<MergeCase> {};

TEST_P(PropsMerge, KeepsOnlyAgreedValues) {
    std::vector<std::unique_ptr<RowObject>> objects;
    std::vector<Object*> pointers;
    for (const std::string& value : GetParam().values) {
        // Built directly and owned by the unique_ptr; the merge gets plain pointers, so this
        // vector has to outlive the call.
        objects.push_back(std::make_unique<RowObject>(-1, 0));
        objects.back()->value = value;
        pointers.push_back(objects.back().get());
    }
    Props merged;
    MergeProps(pointers, merged);
    ASSERT_EQ(merged.GetCount(), 1);
    EXPECT_EQ(merged[0].value, GetParam().merged);
}

// "(NOSEL)" is passed over in either case of letters, so the two 4s after it decide, and a list of
// nothing else merges to an empty text. Values differing only in case count as equal, and the
// first spelling, Oak, is kept.
INSTANTIATE_TEST_SUITE_P(Values, PropsMerge,
                         testing::Values(MergeCase{"NoSelectionThenAgree", {"(NOSEL)", "4", "4"}, "4"},
                                         MergeCase{"Differ", {"3", "4"}, ""},
                                         MergeCase{"CaseOnly", {"Oak", "OAK"}, "Oak"},
                                         MergeCase{"NoSelectionEverywhere", {"(nosel)", "(NOSEL)"}, ""},
                                         MergeCase{"One", {"7"}, "7"}),
                         [](const testing::TestParamInfo<MergeCase>& param) { return std::string(param.param.name); });

} // namespace
