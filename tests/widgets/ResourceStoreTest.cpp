// Resource texts: every kind of entry, numbers shared across types, the parts of a text, and the lines
// that cannot be read.
#include "platform/resource/ResourceStore.h"

#include "platform/resource/ControlStyle.h"
#include "platform/window/Input.h"
#include "platform/window/Window.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

using namespace Platform;

namespace {

// In a raw string the \n and \t stay as a backslash and a letter, so the store itself has to turn
// them into line breaks and tabs. The menu and the accelerators share number 206 on purpose.
constexpr const char* s_sample = R"(
# A comment line.
string 3003 "Bring to Top\nMoves the selected regions above the others\nClick a region"
string 1107 "Tessaly Quillmere"
menu 206
  popup "&File"
    item 57600 "&New\tCtrl+N"
    separator
    popup "Grouping"
      item 1229 "Group" checked
      item 1230 "Ungroup" disabled
    end
  end
end
accelerators 206
  key "Ctrl+Shift+Z" 57644
  key "Del" 3000
  key "T" 1300
  key "F1" 3165
end
dialog 200 0 0 180 60 "About" caption
  font "MS Shell Dlg" 8
  control static 4270 "Version 1.3" 10 10 100 8
  control button 1 "OK" 120 40 50 14 default tabstop group
end
)";

// The same resources with the names the build gives the code, beside their numbers, and a skin picture's
// name: the store reads them as it reads the sample.
constexpr const char* s_namedSample = R"(
string 3003 BringToTop "Bring to Top\nMoves the selected regions above the others\nClick a region"
string 1107 ProductName "Tessaly Quillmere"
menu 206 MainMenu
  popup "&File"
    item 57600 "&New\tCtrl+N"
    separator
    popup "Grouping"
      item 1229 "Group" checked
      item 1230 "Ungroup" disabled
    end
  end
end
accelerators 206 Main
  key "Ctrl+Shift+Z" 57644
  key "Del" 3000
  key "T" 1300
  key "F1" 3165
end
skin 2027 ColourWell
dialog 200 About 0 0 180 60 "About" caption
  font "MS Shell Dlg" 8
  control static 4270 AboutVersion "Version 1.3" 10 10 100 8
  control button 1 "OK" 120 40 50 14 default tabstop group
end
)";

// The parameter is the whole resource text, so the sample with names and the one without are held
// to the same expectations.
class ResourceStoreSample : public testing::TestWithParam<const char*> {};

TEST_P(ResourceStoreSample, ReadsEveryKindOfEntry) {
    ResourceStore store;
    ASSERT_TRUE(store.LoadText(GetParam(), "sample", ""));

    // Asserted rather than expected, because the next line dereferences the pointer; the menu,
    // accelerator and dialog lookups below are guarded in the same way.
    ASSERT_NE(store.GetString(1107), nullptr);
    EXPECT_EQ(*store.GetString(1107), "Tessaly Quillmere");
    // The parts of a string are divided by its line breaks and counted from 0. String 3003 has two
    // breaks and so parts 0 to 2; string 1107 has none, so part 0 is the whole text and part 1
    // comes back empty.
    EXPECT_EQ(store.GetStringPart(3003, 0), "Bring to Top");
    EXPECT_EQ(store.GetStringPart(3003, 1), "Moves the selected regions above the others");
    EXPECT_EQ(store.GetStringPart(3003, 2), "Click a region");
    EXPECT_EQ(store.GetStringPart(1107, 0), "Tessaly Quillmere");
    EXPECT_EQ(store.GetStringPart(1107, 1), "");

    const MenuTemplate* menu = store.GetMenu(206);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->items.size(), 1u);
    const MenuItemTemplate& file = menu->items[0];
    EXPECT_TRUE(file.popup);
    EXPECT_EQ(file.text, "&File");
    // The separator takes a place of its own among the items, which puts the Grouping popup at
    // index 2, with its entries nested one level deeper.
    ASSERT_EQ(file.items.size(), 3u);
    EXPECT_EQ(file.items[0].command, 57600);
    // The tab here is a real character, made from the backslash and t of the text.
    EXPECT_EQ(file.items[0].text, "&New\tCtrl+N");
    EXPECT_TRUE(file.items[1].separator);
    ASSERT_EQ(file.items[2].items.size(), 2u);
    EXPECT_TRUE(file.items[2].items[0].checked);
    EXPECT_TRUE(file.items[2].items[1].disabled);

    const AcceleratorTemplate* keys = store.GetAccelerators(206);
    ASSERT_NE(keys, nullptr);
    ASSERT_EQ(keys->entries.size(), 4u);
    // The modifiers are taken off the key: "Ctrl+Shift+Z" gives the letter Z as key and the two
    // modifier bits joined. A bare "T" leaves the modifiers at 0.
    EXPECT_EQ(keys->entries[0].key, 'Z');
    EXPECT_EQ(keys->entries[0].modifiers, KeyModifier::Control | KeyModifier::Shift);
    EXPECT_EQ(keys->entries[1].key, Key::Delete);
    EXPECT_EQ(keys->entries[2].modifiers, 0u);
    EXPECT_EQ(keys->entries[3].key, Key::F1);

    const DialogTemplate* dialog = store.GetDialog(200);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->caption, "About");
    EXPECT_EQ(dialog->rect, (Rect{0, 0, 180, 60}));
    EXPECT_EQ(dialog->style, WindowStyle::Caption);
    ASSERT_EQ(dialog->controls.size(), 2u);
    EXPECT_EQ(dialog->controls[1].className, "button");
    // The text gives position and size, while the template holds the edges: left 120 and width 50
    // make right 170, top 40 and height 14 make bottom 54.
    EXPECT_EQ(dialog->controls[1].rect, (Rect{120, 40, 170, 54}));
    // The flag words of the line end up in one value, button style and window styles together. The
    // comparison is exact, so an extra bit set by the store would fail it.
    EXPECT_EQ(dialog->controls[1].style, ControlStyle::DefaultButton | WindowStyle::TabStop | WindowStyle::Group);
    EXPECT_EQ(dialog->controls[0].id, 4270);
    EXPECT_EQ(dialog->controls[0].text, "Version 1.3");
}

// Runs the test once for each of the two texts.
INSTANTIATE_TEST_SUITE_P(Texts, ResourceStoreSample, testing::Values(s_sample, s_namedSample));

// Entries are looked up by type and number together, so the menu and the accelerators can both
// hold 206 without replacing each other, and the number stays unknown for strings and dialogs.
TEST(ResourceStore, NumbersRepeatAcrossTypes) {
    ResourceStore store;
    ASSERT_TRUE(store.LoadText(s_sample, "sample", ""));
    EXPECT_TRUE(store.Has(ResourceType::Menu, 206));
    EXPECT_TRUE(store.Has(ResourceType::Accelerators, 206));
    EXPECT_FALSE(store.Has(ResourceType::String, 206));
    EXPECT_FALSE(store.Has(ResourceType::Dialog, 206));
}

TEST(ResourceStore, LoadsImagesOfTheDataFolder) {
    ResourceStore store;
    // Loads the built data folder instead of a text in memory, so the pictures have to be found
    // and decoded as well.
    ASSERT_TRUE(store.LoadFolder(BuiltDataPath("resources")));
    const CursorResource* cursor = store.GetCursor(2053);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->image.GetSize(), (Size{32, 32}));
    // The hot spot has to lie within the 32 by 32 picture.
    EXPECT_TRUE(cursor->image.GetBounds().Contains(cursor->hotSpot));
    ASSERT_NE(store.GetBitmap(2159), nullptr);
    // Number 206 names the icon, the menu bar and the accelerator table, each its own resource.
    ASSERT_NE(store.GetIcon(206), nullptr);
    EXPECT_FALSE(store.Has(ResourceType::Bitmap, 206));
    EXPECT_EQ(store.GetStringPart(1107, 0), "Tessaly Quillmere");
    EXPECT_NE(store.GetMenu(206), nullptr);
    EXPECT_NE(store.GetMenu(2127), nullptr);
    EXPECT_NE(store.GetAccelerators(206), nullptr);
}

// One broken text and the reason it is broken; the reason is printed when a check fails, to tell
// the cases apart.
struct BadText {
    const char* text;
    const char* why;
};

class ResourceStoreBad : public testing::TestWithParam<BadText> {};

// A broken entry fails the load and is left out, while the entry after it still loads.
TEST_P(ResourceStoreBad, SkipsTheBrokenEntryAndKeepsTheRest) {
    ResourceStore store;
    // The line break in front ends the broken text, so string 5 starts on a line of its own.
    std::string text = std::string(GetParam().text) + "\nstring 5 \"after\"\n";
    // A false result doesn't mean an empty store: the load reports the failure and still keeps the
    // entries it could read.
    EXPECT_FALSE(store.LoadText(text, "bad", "")) << GetParam().why;
    ASSERT_NE(store.GetString(5), nullptr) << GetParam().why;
    EXPECT_EQ(*store.GetString(5), "after");
    // A block with a bad line inside must be dropped whole, not kept up to that line. The broken
    // menus and dialogs in the cases use number 1 for this reason.
    EXPECT_FALSE(store.Has(ResourceType::Menu, 1));
    EXPECT_FALSE(store.Has(ResourceType::Dialog, 1));
}

// In the block cases the reader must also get past the remaining lines and each end, or string 5
// would be lost. For example, the bad flag "bold" stands inside a popup inside a menu, with two
// end lines still to come.
INSTANTIATE_TEST_SUITE_P(
    Lines, ResourceStoreBad,
    testing::Values(BadText{"string x \"text\"", "number missing"},
                    BadText{"menu 1\n popup \"A\"\n  item 2 \"B\" bold\n end\nend", "unknown item flag"},
                    BadText{"menu 1\n item 2\nend", "item without text"},
                    BadText{"accelerators 1\n key \"Hyper+Q\" 3\nend", "unknown modifier"},
                    BadText{"dialog 1 0 0 10 -5 \"x\"\nend", "negative size"},
                    BadText{"dialog 1 0 0 10 10 \"x\"\n control button 1 \"a\" 0 0 5 5 sparkly\nend", "bad style"},
                    BadText{"cursor 9 \"missing.png\" 0 0", "image file missing"},
                    BadText{"bitmap 9 \"\"", "image name empty"}, BadText{"bitmap 9 \".\"", "image name a dot"},
                    BadText{"icon 9 \"/tmp\"", "image name a folder"},
                    BadText{"bitmap 9 \"/proc/self/mem\"", "image file unreadable"},
                    BadText{"sound 3 \"x\"", "unknown kind"},
                    BadText{"string 7 Bad_Name \"x\"", "a name with an underscore"},
                    BadText{"dialog 1 Wide-Box 0 0 10 10 \"x\"\n control button 1 \"a\" 0 0 5 5\nend",
                            "a dialog's name with a dash"},
                    BadText{"menu 1 Main+Menu\n popup \"A\"\n  item 2 \"B\"\n end\nend", "a menu's name with a plus"},
                    BadText{"skin 2027", "a skin picture without its name"},
                    BadText{"skin 2027 Well \"ui/skin/2027.bmp\"", "a skin picture with a file"}));

TEST(ResourceStore, KeyNames) {
    struct Case {
        const char* name;
        int32_t key;
        uint32_t modifiers;
    };
    // A lower-case z gives the same key as Z, with no Shift added. F4 is expected at F1 + 3, which
    // relies on the function keys being numbered in a row.
    for (Case c : {Case{"Ctrl+Enter", Key::Enter, KeyModifier::Control}, Case{"z", 'Z', 0u},
                   Case{"Alt+F4", Key::F1 + 3, KeyModifier::Alt}, Case{"Shift+Ins", Key::Insert, KeyModifier::Shift}}) {
        int32_t key = 0;
        uint32_t modifiers = 0;
        ASSERT_TRUE(ParseKeyName(c.name, key, modifiers)) << c.name;
        EXPECT_EQ(key, c.key) << c.name;
        EXPECT_EQ(modifiers, c.modifiers) << c.name;
    }
    int32_t key = 0;
    uint32_t modifiers = 0;
    // Refused are a function key beyond the known ones, a modifier with no key after it, and an
    // empty name.
    EXPECT_FALSE(ParseKeyName("F13", key, modifiers));
    EXPECT_FALSE(ParseKeyName("Ctrl+", key, modifiers));
    EXPECT_FALSE(ParseKeyName("", key, modifiers));
}

} // namespace
