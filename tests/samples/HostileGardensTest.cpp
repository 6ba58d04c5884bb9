// A sample garden as hostile hands leave it: its outlines' optional keys left out, or every one of its
// decimal numbers made "nan", "inf", "-inf" or a finite number far beyond any garden. Each still opens, settles, draws,
// answers a pick and runs its walkthrough (effects, animals and all) without ending the program; the numbers that were
// not finite read as their keys' defaults, with warnings in the log.
#include "samples/Gardens.h"
#include "samples/SampleStage.h"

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
#include <regex>
#include <sstream>

namespace {

const Samples::SampleGarden& Estate() {
    for (const Samples::SampleGarden& garden : Samples::GetSampleGardens()) {
        if (std::string(garden.name) == "Water Estate") {
            return garden;
        }
    }
    return Samples::GetSampleGardens().back();
}

std::string EstateText() {
    return ReadWholeFile(
        BuildPath(std::string(Samples::SampleFolder) + "/" + Estate().name + Samples::SampleExtension));
}

// The text without the lines whose names match.
std::string WithoutLines(const std::string& text, const std::regex& name) {
    std::istringstream lines(text);
    std::string out;
    for (std::string line; std::getline(lines, line);) {
        if (!std::regex_search(line, name)) {
            out += line + "\n";
        }
    }
    return out;
}

// The text with every decimal number of a value replaced by the word.
std::string WithNumbersAs(const std::string& text, const std::string& word) {
    static const std::regex decimal("-?[0-9]+\\.[0-9]+");
    std::istringstream lines(text);
    std::string out;
    for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos) {
            line = line.substr(0, equals + 1) + std::regex_replace(line.substr(equals + 1), decimal, word);
        }
        out += line + "\n";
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
        Hostile{
            "OptionalKeysLeftOut",
            [](const std::string& text) { return WithoutLines(text, std::regex("^(DataInfo[0-9]+|D[0-9]+,[0-9]+)=")); },
            true},
        Hostile{"EveryNumberNan", [](const std::string& text) { return WithNumbersAs(text, "nan"); }, false},
        Hostile{"EveryNumberInfinite", [](const std::string& text) { return WithNumbersAs(text, "inf"); }, false},
        Hostile{"EveryNumberMinusInfinite", [](const std::string& text) { return WithNumbersAs(text, "-inf"); }, false},
        // Finite, but far beyond any garden: sizes, places and angles that overflow what they
        // are multiplied into.
        Hostile{"EveryNumberHuge", [](const std::string& text) { return WithNumbersAs(text, "3e38"); }, false},
        Hostile{"EveryNumberHugeAndNegative", [](const std::string& text) { return WithNumbersAs(text, "-3e38"); },
                false}),
    [](const testing::TestParamInfo<Hostile>& info) { return std::string(info.param.name); });

} // namespace
