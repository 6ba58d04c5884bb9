// Every object class's property rows and document keys, and the Add tools' tables, written out and
// compared with the bytes of two fixtures: each class fresh and then with every value row given a value of
// its own, its rows (labels, ranges, units, options and folders), the text of every row, the keys it saves
// and the keys a fresh object saves after reading them back. The keys and the stored Add tables are the
// document format and go in one fixture, which must never change; the rows and their texts, which a
// panel may change, go in the other, so that a new label cannot hide a changed key. Run with
// QM_UPDATE_FIXTURE=1 to write the fixtures again after a change of rows or defaults that is meant.
#include "GroundAppFixture.h"

#include "core/App.h"
#include "core/ClassRegistry.h"
#include "core/MemoryStream.h"
#include "core/Persist.h"
#include "core/TextFormat.h"
#include "document/ClassIds.h"
#include "document/DefaultPropTables.h"
#include "document/Object.h"
#include "objects/buildings/BuildingClasses.h"
#include "objects/landscape/Text.h"
#include "objects/water/WaterClasses.h"
#include "support/RecordingPrompter.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string OneLine(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out += c;
        }
    }
    return out;
}

std::string SavedKeys(Object& object) {
    MemoryStream stream;
    stream.SetSize(1 << 20);
    {
        Persist writer(&stream);
        object.Save(&writer);
    }
    return std::string(reinterpret_cast<const char*>(stream.Data()), stream.Tell());
}

void LoadKeys(Object& object, const std::string& keys) {
    MemoryStream stream;
    stream.SetData(keys.data(), uint32_t(keys.size()));
    Persist reader(&stream);
    object.Load(&reader);
}

// The installed font families are the machine's, not the program's: the font row's options are left out.
std::string ParamsOf(const Prop& row) {
    if (row.type == PropType::PropChoice && row.params == Text::GetFontChoice()) {
        return "(the installed fonts)";
    }
    return row.params;
}

void WriteRows(std::ostream& out, const Props& rows) {
    for (const Prop& row : rows) {
        out << "row " << row.id << ' ' << int(row.type) << " value=" << OneLine(row.value)
            << " params=" << OneLine(ParamsOf(row)) << " extra=" << row.extra << '\n';
    }
}

// Another file of the kind the art row shows, from its folder in the built data: the first by name that
// is not the row's value, or the value when there is none.
std::string OtherArt(const Prop& row) {
    std::vector<std::string> extensions;
    if (row.type == PropType::PropModel) {
        extensions = {".qvm"};
    } else if (row.type == PropType::PropStyle) {
        extensions = {".sty"};
    } else {
        extensions = {".jpg", ".png", ".tga", ".bmp", ".dds"};
    }
    std::string folder = row.extra;
    std::replace(folder.begin(), folder.end(), '\\', '/');
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(BuildPath(folder), error)) {
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
        if (entry.is_regular_file() && std::find(extensions.begin(), extensions.end(), extension) != extensions.end()) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = row.extra + name;
        if (!EqualNoCase(path, row.value)) {
            return path;
        }
    }
    return row.value;
}

// A value of the row's own kind that differs from the one it shows, within its range; empty for rows that
// carry no value of their own.
std::string OtherValue(const Prop& row) {
    switch (row.type) {
    case PropType::PropFloat: {
        const FloatParams params = ParseFloatParams(row);
        float value = params.sliderMin + (params.sliderMax - params.sliderMin) * 0.37f;
        if (params.precision == 0) {
            value = std::round(value);
        }
        if (FormatFloat(value) == row.value || FormatInt(int32_t(value)) == row.value) {
            value = params.sliderMin;
        }
        return FormatFloat(value);
    }
    case PropType::PropCheckbox:
    case PropType::PropRadio:
        return row.value == "1" ? "0" : "1";
    case PropType::PropChoice: {
        std::string label;
        std::vector<std::string> options;
        ParseChoiceParams(row, label, options);
        return options.empty() ? std::string() : FormatInt((ParseInt(row.value) + 1) % int32_t(options.size()));
    }
    case PropType::PropColor:
        return FormatUInt(0xFF336699u);
    case PropType::PropString:
        return "Baseline name";
    case PropType::PropText:
        return "Baseline\ntext";
    case PropType::PropTexture:
    case PropType::PropModel:
    case PropType::PropStyle:
        return OtherArt(row);
    default:
        return {};
    }
}

// Where two texts part: the line and the lines round it in both.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
    std::istringstream a(expected);
    std::istringstream b(actual);
    std::string lineA;
    std::string lineB;
    for (int line = 1;; ++line) {
        const bool moreA = bool(std::getline(a, lineA));
        const bool moreB = bool(std::getline(b, lineB));
        if (!moreA && !moreB) {
            return {};
        }
        if (!moreA || !moreB || lineA != lineB) {
            return "line " + std::to_string(line) + ":\n  fixture: " + (moreA ? lineA : "(end)") +
                   "\n  now:     " + (moreB ? lineB : "(end)");
        }
    }
}

class PropertyBaselineTest : public GroundAppTest {
protected:
    void SetUp() override {
        RegisterBuildingClasses();
        RegisterWaterClasses();
        GroundAppTest::SetUp();
        App::Get().SetPrompter(&prompter);
    }
    void TearDown() override {
        App::Get().SetPrompter(nullptr);
        GroundAppTest::TearDown();
    }

    // Every table built again in class-id order, as at start-up, whatever the tests before left in them.
    static void BuildTablesAgain() {
        DefaultPropTableRegistry& registry = DefaultPropTableRegistry::Get();
        registry.ClearTables();
        ClassRegistry::Get().InitClasses();
        for (const DefaultPropTableRegistry::Entry& entry : registry.GetEntries()) {
            if (entry.classId == ClassIds::Text) {
                // The default font is the machine's.
                const int32_t at = entry.table->Find(Text::PropFont);
                (*entry.table)[at].value = "0";
            }
        }
    }

    // What a class or the Add tables write: the document's keys, and the panel's rows.
    struct Baseline {
        std::ostringstream keys;
        std::ostringstream rows;
    };

    // The tables as a document stores them, and their rows.
    static void DefaultTables(Baseline& out) {
        const DefaultPropTableRegistry& registry = DefaultPropTableRegistry::Get();
        MemoryStream stream;
        stream.SetSize(1 << 20);
        {
            Persist writer(&stream);
            WriteDefaultProps(writer);
        }
        out.keys << std::string(reinterpret_cast<const char*>(stream.Data()), stream.Tell());
        for (const DefaultPropTableRegistry::Entry& entry : registry.GetEntries()) {
            out.rows << "table " << entry.classId << '\n';
            WriteRows(out.rows, *entry.table);
        }
    }

    // One class: fresh, then every row given another value, then read back.
    void OneClass(Object& object, Baseline& out) {
        const std::string name = std::string("[Class]=") + object.GetClassName() + '\n';
        out.keys << name << "fresh keys:\n" << SavedKeys(object);
        Props rows;
        object.GetProps(rows);
        for (const Prop& row : rows) {
            const std::string value = OtherValue(row);
            if (!value.empty()) {
                object.SetProp(row.id, value.c_str(), nullptr);
            }
        }
        Props after;
        object.GetProps(after);
        out.rows << name << "rows:\n";
        WriteRows(out.rows, after);
        for (const Prop& row : after) {
            std::string text;
            Blob blob;
            object.GetPropText(row.id, text, &blob);
            size_t bytes = 0;
            blob.Get(&bytes);
            out.rows << "text " << row.id << '=' << OneLine(text) << " blob=" << bytes << '\n';
        }
        const std::string keys = SavedKeys(object);
        out.keys << "keys:\n" << keys;
        auto* again = dynamic_cast<Object*>(App::Get().CreateControl(object.GetClassId()));
        if (again != nullptr) {
            LoadKeys(*again, keys);
            const std::string reloaded = SavedKeys(*again);
            if (reloaded != keys) {
                out.keys << "read back:\n" << reloaded;
            }
            App::Get().DestroyControl(again);
        }
    }

    // The text against its fixture (written again first when asked).
    static void ExpectFixture(const char* name, const std::string& now) {
        const std::string fixture = FixturePath(std::string("fixtures/") + name);
        if (std::getenv("QM_UPDATE_FIXTURE") != nullptr) {
            std::ofstream(fixture, std::ios::binary) << now;
        }
        std::ifstream in(fixture, std::ios::binary);
        ASSERT_TRUE(in.good()) << fixture;
        const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ("", FirstDifference(expected, now)) << name;
    }

    RecordingPrompter prompter;
};

TEST_F(PropertyBaselineTest, EveryClassListsAndSavesItsPropertiesAsBefore) {
    BuildTablesAgain();
    Baseline out;
    const ClassRegistry& registry = ClassRegistry::Get();
    for (int32_t classId = 1; classId < registry.GetEntryCount(); ++classId) {
        if (registry.IsPlaceholder(classId) || registry.Find(classId) == nullptr || classId == ClassIds::Scene ||
            classId == ClassIds::View) {
            continue;
        }
        Control* control = App::Get().CreateControl(classId);
        auto* object = dynamic_cast<Object*>(control);
        if (object != nullptr) {
            OneClass(*object, out);
        }
        if (control != nullptr) {
            App::Get().DestroyControl(control);
        }
    }
    BuildTablesAgain();
    DefaultTables(out);

    ExpectFixture("property-baseline-keys.txt", out.keys.str());
    ExpectFixture("property-baseline-rows.txt", out.rows.str());
    EXPECT_TRUE(prompter.texts.empty()) << ::testing::PrintToString(prompter.texts);
}

} // namespace
