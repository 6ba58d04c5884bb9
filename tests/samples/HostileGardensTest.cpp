// A sample garden as hostile hands leave it: its outlines' optional keys left out, or every one of its
// decimal numbers made "nan", "inf", "-inf" or a finite number far beyond any garden. Each still opens, settles, draws,
// answers a pick and runs its walkthrough (effects, animals and all) without ending the program; the numbers that were
// not finite read as their keys' defaults, with warnings in the log.
#include "samples/Gardens.h"
#include "samples/SampleStage.h"

#include "SamplePaths.h"

#include "support/Files.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

#include "core/App.h"
#include "core/Settings.h"
#include "core/TextFormat.h"
#include "document/DefaultPropTables.h"
#include "document/Props.h"
#include "document/Scene.h"
#include "document/SceneQueries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string_view>

namespace {

const Samples::SampleGarden& Estate() {
    for (const Samples::SampleGarden& garden : Samples::GetSampleGardens()) {
        if (std::string(garden.name) == "Water Estate") {
            return garden;
        }
    }
    return Samples::GetSampleGardens().back();
}

std::string EstateText() { return ReadWholeFile(SamplePath(Estate().name)); }

// The text without the lines that drop says to leave out.
std::string WithoutLines(const std::string& text, bool (*drop)(const std::string& line)) {
    std::istringstream lines(text);
    std::string out;
    for (std::string line; std::getline(lines, line);) {
        if (!drop(line)) {
            out += line + "\n";
        }
    }
    return out;
}

bool AllDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A line of one of the optional keys, which a reader does without: DataInfoN= and DN,M=.
bool IsOptionalKeyLine(const std::string& line) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) {
        return false;
    }
    const std::string_view key(line.data(), equals);
    if (key.starts_with("DataInfo")) {
        return AllDigits(key.substr(8));
    }
    const size_t comma = key.find(',');
    return key.starts_with('D') && comma != std::string_view::npos && AllDigits(key.substr(1, comma - 1)) &&
           AllDigits(key.substr(comma + 1));
}

// The text with every decimal number of a value (digits, a point and digits, perhaps after a minus)
// replaced by the word.
std::string WithNumbersAs(const std::string& text, const std::string& word) {
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::istringstream lines(text);
    std::string out;
    for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            out += line + "\n";
            continue;
        }
        std::string value;
        for (size_t i = equals + 1; i < line.size();) {
            size_t end = i + (line[i] == '-' ? 1 : 0);
            const size_t whole = end;
            while (end < line.size() && isDigit(line[end])) {
                ++end;
            }
            const size_t point = end;
            if (point > whole && point < line.size() && line[point] == '.') {
                ++end;
                while (end < line.size() && isDigit(line[end])) {
                    ++end;
                }
            }
            if (point > whole && end > point + 1) {
                value += word;
                i = end;
            } else {
                value += line[i++];
            }
        }
        out += line.substr(0, equals + 1) + value + "\n";
    }
    return out;
}

std::map<std::string, int> CountByClass(Scene& scene) {
    std::map<std::string, int> counts;
    for (Object* object : scene.GetObjectList().GetObjects()) {
        ++counts[object->GetClassName()];
    }
    return counts;
}

struct Hostile {
    const char* name;
    std::string (*make)(const std::string& text);
    // Whether the garden keeps every object; with numbers gone some objects may have nothing to stand on.
    bool keepsEveryObject;
};

class HostileGardensTest : public testing::TestWithParam<Hostile> {
protected:
    ScratchFolder scratch;
};

TEST_P(HostileGardensTest, OpensDrawsAndWalksWithoutEndingTheProgram) {
    const std::string shipped = EstateText();
    ASSERT_GT(shipped.size(), 1000u);
    const std::string log = scratch.Path() + "/log.txt";
    std::string reason;
    std::unique_ptr<Samples::SampleStage> stage = Samples::SampleStage::Create(BuildPath(), log, reason);
    ASSERT_NE(stage, nullptr) << reason;
    Scene& scene = stage->GetScene();

    const std::string original = scratch.Path() + "/original.qmd";
    WriteWholeFile(original, shipped);
    ASSERT_TRUE(scene.Open(original));
    const std::map<std::string, int> before = CountByClass(scene);

    const std::string path = scratch.Path() + "/hostile.qmd";
    WriteWholeFile(path, GetParam().make(shipped));
    ASSERT_TRUE(scene.Open(path)) << ReadWholeFile(log);
    stage->Settle();
    if (GetParam().keepsEveryObject) {
        EXPECT_EQ(CountByClass(scene), before);
    }
    // No number row of an Add tool's table took a value that is not finite.
    for (const DefaultPropTableRegistry::Entry& entry : DefaultPropTableRegistry::Get().GetEntries()) {
        for (int32_t row = 0; row < entry.table->GetCount(); ++row) {
            const Prop& prop = (*entry.table)[row];
            if (prop.type == PropType::PropFloat && !prop.value.empty()) {
                EXPECT_TRUE(std::isfinite(ParseFloat(prop.value))) << prop.id << "=" << prop.value;
            }
        }
    }

    const Samples::SampleGarden& garden = Estate();
    EXPECT_EQ(stage->Render(garden.eye, garden.target, 160, 120).width, 160);
    CastRayIntoScene(garden.eye, garden.target, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 1);
    ASSERT_TRUE(stage->StartWalkthrough(App::Get().GetSettings()->GetTimeOfDayIndex()));
    for (int i = 0; i < 30; ++i) {
        stage->Frame();
    }
    EXPECT_EQ(stage->Render(garden.eye, garden.target, 160, 120).width, 160);
    scene.StopRealtime();
    stage->Frame();
}

INSTANTIATE_TEST_SUITE_P(
    Estate, HostileGardensTest,
    testing::Values(
        Hostile{"OptionalKeysLeftOut", [](const std::string& text) { return WithoutLines(text, IsOptionalKeyLine); },
                true},
        Hostile{"EveryNumberNan", [](const std::string& text) { return WithNumbersAs(text, "nan"); }, false},
        Hostile{"EveryNumberInfinite", [](const std::string& text) { return WithNumbersAs(text, "inf"); }, false},
        Hostile{"EveryNumberMinusInfinite", [](const std::string& text) { return WithNumbersAs(text, "-inf"); }, false},
        // Finite, but far beyond any garden: sizes, places and angles that overflow what they
        // are multiplied into.
        Hostile{"EveryNumberHuge", [](const std::string& text) { return WithNumbersAs(text, "3e38"); }, false},
        Hostile{"EveryNumberHugeAndNegative", [](const std::string& text) { return WithNumbersAs(text, "-3e38"); },
                false}),
    [](const testing::TestParamInfo<Hostile>& test) { return std::string(test.param.name); });

} // namespace
