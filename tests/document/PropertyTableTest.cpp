// The property tables on a small class of their own: keys in their stated order, what a document without
// a key gives, a derived table that hides rows and keeps their keys, and the panel's changes.
#include "document/PropertyTable.h"

#include "core/MemoryStream.h"
#include "core/Persist.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The starting values differ from the add values in the table below, such as a rate of 2.5 against
// 1.0, so a test can tell which of the two it got.
struct Pump {
    float rate = 2.5f;
    bool running = true;
    uint32_t colour = 0xFF00FF00u;
    std::string name = "pump";
    // Raised by the rate's Changed callback, to show that setting it through the table runs the
    // callback.
    int32_t changes = 0;
};

// Rows are listed in the order written here, but keys are saved by KeyAt: Rate, Running, Name,
// Colour. Row 3 has neither key nor access, so it is a heading that stores nothing.
const PropertyTable<Pump>& PumpTable() {
    static const PropertyTable<Pump> s_table{
        Property<Pump>(3).Row(PlainRow(PropType::PropGroup, "Options")),
        Property<Pump>(4)
            .Key("Name")
            .Row(PlainRow(PropType::PropString, "Name"))
            .AddValue(std::string("new pump"))
            .Access(Member<&Pump::name>())
            .Flags(PropertyFlags::MissingIsAddValue)
            .KeyAt(3),
        Property<Pump>(5)
            .Key("Rate")
            .Row(NumberRow(UnitKind::Number, 1, 0.0f, 10.0f, "Rate"))
            .AddValue(1.0f)
            .Access(Member<&Pump::rate>())
            .Changed([](Pump& pump) { ++pump.changes; })
            .KeyAt(1),
        Property<Pump>(6)
            .Key("Running")
            .Row(PlainRow(PropType::PropCheckbox, "Running"))
            .AddValue(0)
            .Access(Member<&Pump::running>())
            .KeyAt(2),
        // A colour the document keeps as a signed number.
        Property<Pump>(7)
            .Key("Colour")
            .Row(PlainRow(PropType::PropColor, "Colour"))
            .AddValue(int32_t(-1))
            .Access(Member<&Pump::colour>())
            .Flags(PropertyFlags::NotInAddTable)
            .KeyAt(4),
    };
    return s_table;
}

std::string Saved(const PropertyTable<Pump>& table, Pump& pump) {
    MemoryStream stream;
    stream.SetSize(1 << 12);
    {
        Persist writer(&stream);
        table.Save(pump, writer);
    }
    // Tell gives the number of bytes written, which is less than the size set beforehand.
    return std::string(reinterpret_cast<const char*>(stream.Data()), stream.Tell());
}

Pump Loaded(const std::string& keys) {
    MemoryStream stream;
    stream.SetData(keys.data(), uint32_t(keys.size()));
    Persist reader(&stream);
    // Starts from Pump's own values, so a missing key that left its member alone would be noticed.
    Pump pump;
    PumpTable().Load(pump, reader);
    return pump;
}

TEST(PropertyTable, KeysGoInTheirStatedOrderAndInTheAddValuesKind) {
    Pump pump;
    // The colour member is unsigned but its add value is an int32_t, and the latter decides the
    // text: 0xFF00FF00 is 4278255360, less 4294967296 gives -16711936.
    EXPECT_EQ(Saved(PumpTable(), pump), "Rate=2.500000\nRunning=1\nName=pump\nColour=-16711936\n");
}

TEST(PropertyTable, AMissingKeyGivesZeroOrTheAddValue) {
    const Pump some = Loaded("Rate=4.000000\nColour=-1\n");
    EXPECT_EQ(some.rate, 4.0f);
    // Running started as true and becomes false, since a missing key reads as zero. Name has the
    // MissingIsAddValue flag and gets "new pump" instead.
    EXPECT_FALSE(some.running);
    EXPECT_EQ(some.name, "new pump");
    EXPECT_EQ(some.colour, 0xFFFFFFFFu);

    // Keys out of their order are not found: each reader looks at the next line only.
    const Pump swapped = Loaded("Running=1\nRate=4.000000\n");
    // Rate is asked for first, meets the Running line and gives 0; the line stays in place, so
    // Running still finds it.
    EXPECT_EQ(swapped.rate, 0.0f);
    EXPECT_TRUE(swapped.running);
}

TEST(PropertyTable, ThePanelSetsReadsAndListsTheRows) {
    Pump pump;
    EXPECT_TRUE(PumpTable().SetProp(pump, 5, "7.25", nullptr));
    EXPECT_EQ(pump.rate, 7.25f);
    EXPECT_EQ(pump.changes, 1);
    EXPECT_TRUE(PumpTable().SetProp(pump, 6, "0", nullptr));
    EXPECT_FALSE(pump.running);
    // The panel's colour text is unsigned, unlike the document's signed one: 4278190335 is
    // 0xFF0000FF.
    EXPECT_TRUE(PumpTable().SetProp(pump, 7, "4278190335", nullptr));
    EXPECT_EQ(pump.colour, 0xFF0000FFu);
    // A row without a value takes nothing; an id of no row is left to the caller.
    EXPECT_TRUE(PumpTable().SetProp(pump, 3, "x", nullptr));
    EXPECT_FALSE(PumpTable().SetProp(pump, 9, "x", nullptr));

    std::string text = "untouched";
    // The result says that the row exists, not that a text was written, so a caller's string may
    // come back unchanged.
    EXPECT_TRUE(PumpTable().GetPropText(pump, 3, text, nullptr));
    EXPECT_EQ(text, "untouched");
    EXPECT_TRUE(PumpTable().GetPropText(pump, 7, text, nullptr));
    EXPECT_EQ(text, "4278190335");

    Props rows;
    PumpTable().AppendRows(pump, rows);
    ASSERT_EQ(rows.GetCount(), 5);
    EXPECT_EQ(rows[0].value, "Options");
    EXPECT_EQ(rows[1].value, "pump");
    EXPECT_EQ(rows[2].params, "0,1,0.000000,10.000000,0.000000,10.000000,Rate");
    EXPECT_EQ(rows[3].value, "0");

    Props add;
    PumpTable().AppendAddRows(add);
    // One fewer than the five rows above, because Colour is marked NotInAddTable. The values are
    // the add values and not those of the pump.
    ASSERT_EQ(add.GetCount(), 4);
    EXPECT_EQ(add[1].value, "new pump");
    EXPECT_EQ(add[2].value, "1.000000");
}

TEST(PropertyTable, ADerivedTableHidesRowsAndKeepsTheirKeys) {
    // Both calls work from a const table, so the derived one is a new table and PumpTable stays as
    // it is for the other tests.
    const PropertyTable<Pump> quiet =
        PumpTable().WithoutRows({6}).WithRow(5, NumberRow(UnitKind::Number, 0, 0.0f, 5.0f, "Flow"), 3.0f);
    Pump pump;
    Props rows;
    quiet.AppendRows(pump, rows);
    EXPECT_EQ(rows.Find(6), -1);
    EXPECT_EQ(rows[rows.Find(5)].params, "0,0,0.000000,5.000000,0.000000,5.000000,Flow");
    Props add;
    quiet.AppendAddRows(add);
    EXPECT_EQ(add[add.Find(5)].value, "3.000000");
    // Hiding or replacing a row affects the panel alone; the document text must stay identical, or
    // files saved through one table would not read through the other.
    EXPECT_EQ(Saved(quiet, pump), Saved(PumpTable(), pump));
    // A hidden row is left out of the list but can still be set by its id.
    EXPECT_TRUE(quiet.SetProp(pump, 6, "0", nullptr));
    EXPECT_FALSE(pump.running);
}

} // namespace
