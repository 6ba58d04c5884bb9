// The names of the program's resources (platform/ResourceIds.h): every resource the code names is in the
// resources the program loads, every picture of the skin has its name, the tools' cursors all load, and
// the build refuses resource texts whose names clash.
#include "platform/ResourceIds.h"
#include "core/App.h"
#include "core/DataFileSystem.h"
#include "platform/resource/ResourceStore.h"
#include "platform/system/Process.h"
#include "platform/window/Bitmap.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"
#include "ui/SkinResources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace {

// A plain search through the template's own list. The id says nothing about which dialog is meant,
// so the caller has to pick the right template first.
bool HasControl(const Platform::DialogTemplate& dialog, int32_t id) {
    return std::any_of(dialog.controls.begin(), dialog.controls.end(),
                       [id](const Platform::DialogControlTemplate& control) { return control.id == id; });
}

// Whether the loaded resources hold what the name stands for; the skin's pictures through the program's
// own loader, from the data folder.
bool IsThere(const Platform::ResourceStore& store, const ResourceName& name) {
    // Each case returns by itself, so the false after the switch is reached only by a kind that
    // has no case here. A new kind of resource therefore fails EveryNameIsInTheLoadedResources
    // until it gets its own lookup.
    switch (name.kind) {
    case ResourceKind::String:
        return store.GetString(name.id) != nullptr;
    case ResourceKind::Menu:
        return store.GetMenu(name.id) != nullptr;
    case ResourceKind::Accelerators:
        return store.GetAccelerators(name.id) != nullptr;
    case ResourceKind::Dialog:
        return store.GetDialog(name.id) != nullptr;
    case ResourceKind::Control: {
        // The same control number may stand in several dialogs, so the search is limited to the
        // dialog the name belongs to. A dialog that is not there makes the control count as absent
        // and is not dereferenced.
        const Platform::DialogTemplate* dialog = store.GetDialog(name.dialog);
        return dialog != nullptr && HasControl(*dialog, name.id);
    }
    case ResourceKind::Cursor:
        return store.GetCursor(name.id) != nullptr;
    case ResourceKind::Icon:
        return store.GetIcon(name.id) != nullptr;
    case ResourceKind::Bitmap:
        return store.GetBitmap(name.id) != nullptr;
    case ResourceKind::SkinBitmap: {
        Platform::Bitmap picture;
        // Both halves are needed: a load that reports success but leaves an empty picture still
        // counts as a picture that is not there.
        return LoadSkinResource(name.id, picture) && !picture.IsEmpty();
    }
    }
    return false;
}

// Loads the built resource folder into a store of its own. The assertion in SetUp is fatal, and
// GoogleTest then skips the test body, so the tests may take the store as filled.
class ResourceIds : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(store.LoadFolder(BuiltDataPath("resources")));
        DataFileSystem::Options options;
        options.installFolder = BuildPath();
        // No test reads this pointer again. It is a member so that the file system over the build
        // folder lives through the whole test, while LoadSkinResource, which is handed no file
        // system, looks for its pictures.
        files = std::make_unique<DataFileSystem>(options);
    }

    Platform::ResourceStore store;
    std::unique_ptr<DataFileSystem> files;
};

TEST_F(ResourceIds, EveryNameIsInTheLoadedResources) {
    // Counted so that the test cannot pass with the control lookup never tried, as it would if the
    // table held no controls.
    size_t controls = 0;
    for (const ResourceName& name : ResourceNames) {
        // A dialog number of 0 leaves the "of dialog" part out of the message, so only names tied
        // to a dialog print one.
        EXPECT_TRUE(IsThere(store, name)) << name.name << " (" << name.id << (name.dialog ? " of dialog " : "")
                                          << (name.dialog ? std::to_string(name.dialog) : "") << ")";
        controls += name.kind == ResourceKind::Control ? 1 : 0;
    }
    EXPECT_GT(controls, 0u);
}

// A picture that the generators write and nothing names could only be reached by its bare number.
TEST_F(ResourceIds, EverySkinPictureHasItsName) {
    // A set, so that its size at the end is the number of different ids, whatever the table
    // repeats.
    std::set<int32_t> named;
    for (const ResourceName& name : ResourceNames) {
        if (name.kind == ResourceKind::SkinBitmap) {
            named.insert(name.id);
        }
    }
    size_t pictures = 0;
    // The iterator throws when the folder does not exist, which fails the test instead of passing
    // it with no pictures seen.
    for (const auto& entry : std::filesystem::directory_iterator(BuiltDataPath("ui/skin"))) {
        const std::filesystem::path file = entry.path();
        if (file.extension() != ".bmp") {
            continue;
        }
        ++pictures;
        // The file's stem is the resource number: 2027.bmp is looked up as 2027. A stem that does
        // not begin with a number makes stoi throw, so a stray .bmp fails the test too.
        EXPECT_EQ(named.count(std::stoi(file.stem().string())), 1u) << file << " has no skin line in images.txt";
    }
    // The loop shows that each file has a name. Equal counts add the other direction, that no name
    // is left without its file.
    EXPECT_EQ(pictures, named.size());
}

// The App's cursor table names the cursors by number: each of them is in the resources.
TEST_F(ResourceIds, EveryCursorOfTheToolsLoads) {
    // LoadCursors takes no store, so the program's shared one is filled here; the fixture's own
    // store does not serve it.
    ASSERT_TRUE(Platform::GetResources().LoadFolder(BuiltDataPath("resources")));
    App& app = App::Get();
    app.LoadCursors();
    for (int index = 0; index < App::CursorCount; ++index) {
        EXPECT_NE(app.GetCursor(index), nullptr) << "cursor " << index;
    }
    // The App is one object shared by the tests of the process, so the cursors are given back
    // before the next test runs.
    app.DestroyCursors();
}

// ---- The build's reading of the names ----

struct Texts {
    // Shown as the parameter's value in the test output, through PrintTo, and in each failure
    // message.
    const char* why;
    const char* text;
    const char* problem; // in what the build prints; null when the texts are sound
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Texts. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const Texts& texts, std::ostream* out) { *out << texts.why; }

// GoogleTest makes a new fixture object for each test and each parameter, so every case starts
// with its own scratch folder and a header found there was written by that case.
class ResourceIdsScript : public testing::Test {
protected:
    // Runs the build's script on the text; its exit code, with what it printed.
    int Run(const std::string& text, std::string& printed) {
        // The expected problems begin with this file name, as in "a.txt:2:", so the two have to
        // change together. A second Run in one test replaces the text of the first.
        scratch.Write("resources/a.txt", text);
        return Platform::RunForOutput({"python3", Script(), scratch.File("resources"), Header()}, printed, 1 << 16,
                                      60000);
    }
    static std::string Script() { return FixturePath("../../cmake/resource_ids.py"); }
    std::string Header() const { return scratch.File("generated/platform/ResourceIds.h"); }
    // A header that could not be opened gives an empty string, so the searches in it fail as
    // ordinary expectations.
    std::string ReadHeader() const {
        std::ifstream in(Header());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    ScratchFolder scratch;
};

// The script's fixture is already a testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class ResourceIdsBuild : public ResourceIdsScript, public testing::WithParamInterface<Texts> {};

TEST_P(ResourceIdsBuild, RefusesNamesThatClash) {
    std::string printed;
    const int code = Run(GetParam().text, printed);
    if (GetParam().problem == nullptr) {
        EXPECT_EQ(code, 0) << GetParam().why << "\n" << printed;
        EXPECT_TRUE(std::filesystem::exists(Header())) << GetParam().why;
    } else {
        // Python also exits with 1 on an uncaught exception, so the code alone proves little; the
        // text searched for below ties the failure to the expected problem.
        EXPECT_EQ(code, 1) << GetParam().why << "\n" << printed;
        EXPECT_NE(printed.find(GetParam().problem), std::string::npos) << GetParam().why << "\n" << printed;
        EXPECT_FALSE(std::filesystem::exists(Header())) << GetParam().why;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ResourceIdsBuild,
    testing::Values(
        Texts{"two names for one string", "string 1 First \"a\"\nstring 1 Second \"a\"\n",
              "a.txt:2: string 1 is named Second, but "},
        Texts{"one name for two strings", "string 1 Same \"a\"\nstring 2 Same \"b\"\n",
              "a.txt:2: Same names string 2, but "},
        Texts{"one control name for two numbers",
              "dialog 5 0 0 9 9 \"\"\n control static 7 Label \"\" 0 0 1 1\nend\n"
              "dialog 6 0 0 9 9 \"\"\n control static 8 Label \"\" 0 0 1 1\nend\n",
              "a.txt:5: Label names control 8, but "},
        Texts{"two names for one control of a dialog",
              "dialog 5 0 0 9 9 \"\"\n control static 7 Label \"\" 0 0 1 1\n control edit 7 Field \"\" 0 0 1 1\nend\n",
              "a.txt:3: control 7 of dialog 5 is named Field, but "},
        Texts{"a name on a control no code reaches",
              "dialog 5 0 0 9 9 \"\"\n control static -1 Note \"\" 0 0 1 1\nend\n", "a.txt:2: a control numbered -1"},
        Texts{"a name with an underscore", "string 1 Bad_Name \"a\"\n", "a.txt:1: 'Bad_Name' is no name"},
        Texts{"a skin picture without its name", "skin 2027\n", "a skin picture needs its name"},
        Texts{"an unknown kind", "sound 3 Splash \"x\"\n", "unknown kind of entry 'sound'"},
        Texts{"a number of one control in two dialogs under two names",
              "dialog 5 0 0 9 9 \"\"\n control static 7 Label \"\" 0 0 1 1\nend\n"
              "dialog 6 0 0 9 9 \"\"\n control edit 7 Field \"\" 0 0 1 1\nend\n",
              nullptr},
        Texts{"one control name in two dialogs",
              "dialog 5 0 0 9 9 \"\"\n control button 7 Frame \"\" 0 0 1 1 groupbox\nend\n"
              "dialog 6 0 0 9 9 \"\"\n control button 7 Frame \"\" 0 0 1 1 groupbox\nend\n",
              nullptr},
        Texts{"one number of two kinds under two names", "menu 206 Main\nend\nicon 206 Program \"i.tga\"\n", nullptr}));

TEST_F(ResourceIdsScript, GivesEachNameAsAConstantOfItsKind) {
    std::string printed;
    // Control 4067 and cursor 201 carry no name and must be accepted. Menu and accelerators share
    // both the number 206 and the name Main, which works because each kind gets a namespace of its
    // own.
    ASSERT_EQ(Run("string 1100 ErrorOpening \"Error opening %s\"\n"
                  "dialog 2023 Movie 0 0 9 9 \"Create movie\" caption\n"
                  "  control edit 4066 MovieFile \"\" 0 0 1 1 tabstop\n"
                  "  control static 4067 \"\" 0 0 1 1\n"
                  "end\n"
                  "menu 206 Main\n  popup \"&File\"\n    item 57600 \"&New\"\n  end\nend\n"
                  "accelerators 206 Main\n  key \"Ctrl+N\" 57600\nend\n"
                  "cursor 201 \"c.tga\" 1 1\n"
                  "icon 128 Reporter \"i.tga\"\n"
                  "bitmap 129 ReportHeader \"h.bmp\"\n"
                  "skin 2027 ColourWell\n",
                  printed),
              0)
        << printed;
    const std::string header = ReadHeader();
    // The strings run from the opening to the closing brace, so they also prove that nothing else
    // is in the namespace: 4067 adds no constant to ControlId, and CursorId is written although it
    // is empty. The last string is a row of the name table, whose final number is the dialog that
    // IsThere looks in.
    for (const char* line : {"namespace StringId {\nconstexpr int32_t ErrorOpening = 1100;\n}",
                             "namespace DialogId {\nconstexpr int32_t Movie = 2023;\n}",
                             "namespace ControlId {\nconstexpr int32_t MovieFile = 4066;\n}",
                             "namespace MenuId {\nconstexpr int32_t Main = 206;\n}",
                             "namespace AcceleratorsId {\nconstexpr int32_t Main = 206;\n}", "namespace CursorId {\n}",
                             "namespace IconId {\nconstexpr int32_t Reporter = 128;\n}",
                             "namespace BitmapId {\nconstexpr int32_t ReportHeader = 129;\n}",
                             "namespace SkinBitmapId {\nconstexpr int32_t ColourWell = 2027;\n}",
                             "{ResourceKind::Control, ControlId::MovieFile, \"MovieFile\", 2023},"}) {
        EXPECT_NE(header.find(line), std::string::npos) << line << "\n" << header;
    }
}

// A text changed without a change of name or number leaves the header as it was, so that nothing
// builds again.
TEST_F(ResourceIdsScript, LeavesTheHeaderAloneWhenNoNameChanged) {
    std::string printed;
    ASSERT_EQ(Run("string 1 First \"a\"\n", printed), 0) << printed;
    struct stat before {};
    ASSERT_EQ(stat(Header().c_str(), &before), 0);
    // Neither change reaches the header: the wording of string 1 is not part of it, and string 2
    // has no name to make a constant from.
    ASSERT_EQ(Run("string 1 First \"another text\"\nstring 2 \"unnamed\"\n", printed), 0) << printed;
    struct stat after {};
    ASSERT_EQ(stat(Header().c_str(), &after), 0);
    // A header replaced by a new file would normally show another inode, and one rewritten in
    // place another modification time, so the two checks cover both ways of writing it.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    // The counterpart of the checks above: a changed name must still rewrite the header, so a
    // script that never touches an existing file fails here.
    ASSERT_EQ(Run("string 1 Renamed \"a\"\n", printed), 0) << printed;
    EXPECT_NE(ReadHeader().find("Renamed = 1;"), std::string::npos);
}

} // namespace
