// The document's life cycle: new, open, save and save as, and what a damaged or unwritable file does.
#include "SceneFixture.h"

#include "core/App.h"
#include "core/LogFile.h"
#include "core/Settings.h"
#include "document/ClassIds.h"
#include "document/Group.h"
#include "document/SelectionCommands.h"
#include "document/UndoStack.h"
#include "platform/system/SafeFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sys/stat.h>

using namespace fixture;

namespace {

// A document of the current version with no block but the objects' and the view mode's line, which
// every document ends with.
std::string ObjectsOnly(const std::string& objects) {
    return "FileVersion=102\r\n[SceneObjects]=0\r\n" + objects + "FilterCount=0\r\nViewSetting=1\r\n";
}

// The text with every stored handle renumbered in the order of first appearance, the null handle
// kept: documents read again give their objects new handles, but the same structure.
std::string NumberHandles(const std::string& text) {
    std::map<std::string, int> numbers;
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(start, end - start);
        const size_t next = text.find('\n', end);
        if (line.rfind("Index=", 0) == 0 && line != "Index=-1\r\n" && next != std::string::npos &&
            text.compare(end, 6, "Magic=") == 0) {
            const std::string key = line + text.substr(end, next + 1 - end);
            const int number = numbers.emplace(key, static_cast<int>(numbers.size()) + 1).first->second;
            out += "Handle=" + std::to_string(number) + "\r\n";
            start = next + 1;
            continue;
        }
        out += line;
        start = end;
    }
    return out;
}

int CountKind(Scene& scene, int32_t classId) {
    int count = 0;
    for (Object* object : scene.GetObjectList().GetObjects()) {
        count += object->IsKindOf(classId) ? 1 : 0;
    }
    return count;
}

} // namespace

TEST_F(SceneTest, NewGivesAnUntitledDocumentWithGroundAndSky) {
    AddText({1, 2, 3});
    scene->SetModified(true);
    scene->New();
    EXPECT_EQ(scene->GetTitle(), "Untitled");
    EXPECT_TRUE(scene->GetPath().empty());
    EXPECT_FALSE(scene->IsModified());
    ASSERT_NE(scene->GetTerrain(), nullptr);
    ASSERT_NE(scene->GetSky(), nullptr);
    EXPECT_EQ(scene->GetObjectList().GetCount(), 2);
    ASSERT_NE(scene->GetTool(), nullptr);
    EXPECT_EQ(scene->GetTool()->GetClassId(), ClassIds::MoveTool);
    EXPECT_EQ(UndoStack::Get().GetCount(), 0);
}

TEST_F(SceneTest, SaveOpenSaveGivesTheSameBytes) {
    AddText({10, 0, 20});
    AddRegion({100, 0, 50});
    scene->GetObjectList().HideClass(ClassIds::Dimension);
    App::Get().GetSettings()->SetAutoDim(false);
    App::Get().GetSettings()->gridSize = 36;
    App::Get().GetSettings()->SetTimeOfDay(3);
    view->SetCamera(View::PerspectiveMode, Vec3(100, 60, -50), Vec3(300, 0, 400));
    const std::string first = ScratchPath("garden.qmd");
    ASSERT_TRUE(scene->Save(first));
    EXPECT_EQ(scene->GetTitle(), first);
    EXPECT_FALSE(scene->IsModified());
    const std::string firstBytes = ReadWholeFile(first);
    EXPECT_EQ(firstBytes.rfind("FileVersion=102\r\n[Settings]", 0), 0u) << firstBytes.substr(0, 40);

    scene->New();
    App::Get().GetSettings()->gridSize = 12;
    ASSERT_TRUE(scene->Open(first));
    EXPECT_EQ(scene->GetTitle(), first);
    EXPECT_FALSE(scene->IsModified());
    EXPECT_EQ(scene->GetObjectList().GetCount(), 4);
    EXPECT_EQ(App::Get().GetSettings()->gridSize, 36);
    EXPECT_EQ(App::Get().GetSettings()->GetTimeOfDayIndex(), 3);
    EXPECT_EQ(view->GetCamera(View::PerspectiveMode).eye, Vec3(100, 60, -50));
    EXPECT_NE(firstBytes.find("[ViewSettings 1]"), std::string::npos);
    // The hidden classes come back although Init empties the filter, and hidden dimensions turn
    // AutoDim off.
    EXPECT_TRUE(scene->GetObjectList().IsClassHidden(ClassIds::Dimension));
    EXPECT_FALSE(App::Get().GetSettings()->IsAutoDim());
    App::Get().GetSettings()->SetAutoDim(true);
    scene->GetObjectList().HideClass(ClassIds::Dimension);
    ASSERT_TRUE(scene->Open(first));
    EXPECT_FALSE(App::Get().GetSettings()->IsAutoDim());

    const std::string second = ScratchPath("again.qmd");
    ASSERT_TRUE(scene->Save(second));
    EXPECT_EQ(NumberHandles(ReadWholeFile(second)), NumberHandles(firstBytes));
    // Saving the same document again gives the same bytes, handles and all.
    const std::string third = ScratchPath("third.qmd");
    ASSERT_TRUE(scene->Save(third));
    EXPECT_EQ(ReadWholeFile(third), ReadWholeFile(second));
}

// A save that worked is in the log as a failed one is.
TEST_F(SceneTest, EverySaveIsLogged) {
    ASSERT_TRUE(App::Get().OpenLog(ScratchPath("log.txt").c_str()));
    AddText({1, 0, 1});
    const std::string path = ScratchPath("logged.qmd");
    const bool saved = scene->Save(path);
    const bool failed = scene->Save("/proc/x.qmd");
    LogFile::Get().Close();
    EXPECT_TRUE(saved);
    EXPECT_FALSE(failed);
    const std::string log = ReadWholeFile(ScratchPath("log.txt"));
    EXPECT_NE(log.find("Saved " + path), std::string::npos) << log;
    EXPECT_NE(log.find("Scene::Save: /proc/x.qmd: "), std::string::npos) << log;
    EXPECT_EQ(log.find("Saved /proc/x.qmd"), std::string::npos) << log;
}

TEST_F(SceneTest, SaveAsAddsTheExtensionAndQuestionSavesWhenAsked) {
    AddText({1, 0, 1});
    scene->SetModified(true);
    EXPECT_FALSE(scene->SaveDocument()); // a new document asks for a name; the user cancels
    EXPECT_TRUE(scene->IsModified());

    services.savePath = ScratchPath("named");
    services.saveAnswer = 6; // yes
    EXPECT_TRUE(scene->QuerySaveModified(3501));
    EXPECT_EQ(services.askedMessage, 3501);
    EXPECT_EQ(scene->GetPath(), ScratchPath("named.qmd"));
    EXPECT_TRUE(std::filesystem::exists(ScratchPath("named.qmd")));
    EXPECT_FALSE(scene->IsModified());

    scene->SetModified(true);
    services.saveAnswer = 2; // cancel
    EXPECT_FALSE(scene->QuerySaveModified(3501));
    services.saveAnswer = 7; // no
    EXPECT_TRUE(scene->QuerySaveModified(3501));
}

TEST_F(SceneTest, DocumentWithoutSettingsBlockStillFindsItsObjects) {
    const std::string path = ScratchPath("bare.qmd");
    WriteWholeFile(path, ObjectsOnly("[Class]=Text\r\nIndex=7\r\nMagic=9\r\nGroup=-1\r\nPos=5,6,7\r\n"));
    ASSERT_TRUE(scene->Open(path));
    EXPECT_EQ(CountKind(*scene, ClassIds::Text), 1);
    // The document had neither terrain nor sky: it gets the default ones.
    EXPECT_NE(scene->GetTerrain(), nullptr);
    EXPECT_NE(scene->GetSky(), nullptr);
}

TEST_F(SceneTest, SecondTerrainRecordIsDropped) {
    const std::string terrain = "[Class]=Terrain\r\nIndex=1\r\nMagic=1\r\nGroup=-1\r\n";
    const std::string other = "[Class]=Terrain\r\nIndex=2\r\nMagic=2\r\nGroup=-1\r\n";
    const std::string path = ScratchPath("two.qmd");
    WriteWholeFile(path, ObjectsOnly(terrain + other));
    ASSERT_TRUE(scene->Open(path));
    EXPECT_EQ(CountKind(*scene, ClassIds::Terrain), 1);
    EXPECT_EQ(scene->GetObjectList().GetObjects().size(), 2u);
}

struct DamagedDocument {
    const char* name;
    std::string text;
    // Makes the file in place of the text (a pipe, a sparse file of a size); null writes the text.
    void (*make)(const std::string& path) = nullptr;
    // The reason the user is given on the message's second line, where the row names one.
    const char* reason = nullptr;
};

void MakePipe(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }

// A file one byte larger than any document is read, without the disk space: a hole.
void MakeHugeFile(const std::string& path) {
    std::filesystem::resize_file((std::ofstream(path), path), (uintmax_t(256) << 20) + 1);
}

class SceneDamagedDocumentTest : public SceneTest, public testing::WithParamInterface<DamagedDocument> {};

TEST_P(SceneDamagedDocumentTest, IsRefusedAndTheOpenDocumentStays) {
    AddText({3, 0, 4});
    scene->SetModified(true);
    const std::string before = ObjectsText();
    const std::string title = scene->GetTitle();
    const std::string path = ScratchPath("damaged.qmd");
    if (GetParam().make != nullptr) {
        GetParam().make(path);
    } else {
        WriteWholeFile(path, GetParam().text);
    }

    EXPECT_FALSE(scene->Open(path));
    EXPECT_EQ(ObjectsText(), before);
    EXPECT_EQ(scene->GetTitle(), title);
    EXPECT_TRUE(scene->IsModified());
    ASSERT_FALSE(prompter.texts.empty());
    // The program's sentence with the file, then the reason on a line of its own.
    const std::string& shown = prompter.texts.back();
    const size_t lineEnd = shown.find('\n');
    ASSERT_NE(lineEnd, std::string::npos) << shown;
    EXPECT_NE(shown.substr(0, lineEnd).find("damaged.qmd"), std::string::npos) << shown;
    EXPECT_GT(shown.size(), lineEnd + 1) << shown;
    if (GetParam().reason != nullptr) {
        EXPECT_EQ(shown.substr(lineEnd + 1), GetParam().reason);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scene, SceneDamagedDocumentTest,
    testing::Values(
        DamagedDocument{"OlderVersion", "FileVersion=101\r\n[SceneObjects]=0\r\nFilterCount=0\r\nViewSetting=1\r\n"},
        DamagedDocument{"Missing", ""},
        DamagedDocument{"UnknownClass", ObjectsOnly("[Class]=Gazebo\r\nIndex=1\r\nMagic=1\r\n")},
        DamagedDocument{"NotASceneObject", ObjectsOnly("[Class]=MoveTool\r\nIndex=1\r\nMagic=1\r\n")},
        DamagedDocument{"TimeOfDayOutOfRange", "FileVersion=102\r\n[Settings]=0\r\nTimeOfDay=6\r\n[SceneObjects]=0\r\n"
                                               "FilterCount=0\r\nViewSetting=1\r\n"},
        DamagedDocument{"TimeOfDayNotANumber",
                        "FileVersion=102\r\n[Settings]=0\r\nTimeOfDay=dusk\r\n[SceneObjects]=0\r\n"
                        "FilterCount=0\r\nViewSetting=1\r\n"},
        DamagedDocument{"HugeGroupCount", ObjectsOnly("[Class]=Group\r\nIndex=4\r\nMagic=4\r\nIndex=-1\r\nMagic=0\r\n"
                                                      "Count=2000000000\r\n")},
        DamagedDocument{
            "ZeroByte",
            ObjectsOnly("[Class]=Text\r\nIndex=7\r\nMagic=9\r\nGroup=-1\r\nPos=5,6,7\r\n").insert(40, 1, '\0')},
        DamagedDocument{"NoViewRecords", "FileVersion=102\r\n[SceneObjects]=0\r\nFilterCount=0\r\n"},
        DamagedDocument{"NamedPipe", "", MakePipe, "It is a named pipe, not a file."},
        DamagedDocument{"LargerThanAnyGarden", "", MakeHugeFile,
                        "It is larger than 256 MiB, and no water garden is that large."}),
    [](const testing::TestParamInfo<DamagedDocument>& row) { return std::string(row.param.name); });

// Hostile documents that still open: keys a record may leave out read as their defaults, and numbers that
// are not finite read as their keys' defaults (with a warning in the log); the document opens and nothing
// read from it is left that is not a finite number.
struct UnusualDocument {
    const char* name;
    std::string text;
    std::function<void(Scene&, View&)> check;
};

class SceneUnusualDocumentTest : public SceneTest, public testing::WithParamInterface<UnusualDocument> {};

TEST_P(SceneUnusualDocumentTest, OpensWithTheDefaults) {
    const std::string path = ScratchPath("unusual.qmd");
    WriteWholeFile(path, GetParam().text);
    ASSERT_TRUE(scene->Open(path));
    EXPECT_TRUE(prompter.texts.empty()) << prompter.texts.back();
    GetParam().check(*scene, *view);
    for (int32_t mode : {View::TopDownMode, View::PerspectiveMode}) {
        const Camera& camera = view->GetCamera(mode);
        for (const Vec3& v : {camera.eye, camera.at}) {
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
        }
    }
    // A pick through the middle of the view, as the first move of the mouse makes one.
    Vec3 nearPoint;
    Vec3 farPoint;
    view->GetPickRay(Vec2(400, 300), nearPoint, farPoint);
    scene->Update();
}

namespace {

template <class T> T* OnlyOf(Scene& scene) {
    T* found = nullptr;
    for (Object* object : scene.GetObjectList().GetObjects()) {
        if (object->GetClassId() == T::ClassId) {
            EXPECT_EQ(found, nullptr) << "one object of the class";
            found = static_cast<T*>(object);
        }
    }
    EXPECT_NE(found, nullptr);
    return found;
}

const std::string Views = "[ViewSettings 0]=0\r\nEye=10,500,20\r\nAt=10,0,20\r\n"
                          "[ViewSettings 1]=1\r\nEye=100,60,-50\r\nAt=300,0,400\r\nViewSetting=1\r\n";

std::string Unusual(const std::string& objects, const std::string& views = Views, const std::string& settings = "") {
    return "FileVersion=102\r\n" + settings + "[SceneObjects]=0\r\n" + objects + "FilterCount=0\r\n" + views;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Scene, SceneUnusualDocumentTest,
    testing::Values(
        UnusualDocument{"ChannelValueAndRangeLeftOut",
                        Unusual("[Class]=Region\r\nIndex=2\r\nMagic=2\r\nIndex=-1\r\nMagic=0\r\nClosed=1\r\n"
                                "NumData=1\r\nNumPoints=3\r\nP0=0,0,0,0,1\r\nD0,0=5\r\nP1=10,0,0,0,2\r\n"
                                "P2=0,0,10,0,3\r\nD2,0=7\r\n"),
                        [](Scene& scene, View&) {
                            Region* region = OnlyOf<Region>(scene);
                            ASSERT_EQ(region->GetPointCount(), 3);
                            EXPECT_EQ(region->outline.Channel(0).values, (std::vector<float>{5, 0, 7}));
                            EXPECT_EQ(region->outline.Channel(0).min, 0.0f);
                            EXPECT_EQ(region->outline.Channel(0).max, 0.0f);
                            EXPECT_FALSE(region->outline.Channel(0).perSegment);
                        }},
        UnusualDocument{"MemberMagicLeftOut",
                        Unusual("[Class]=Text\r\nIndex=7\r\nMagic=9\r\nIndex=4\r\nMagic=4\r\nPos=5,6,7\r\n"
                                "[Class]=Text\r\nIndex=8\r\nIndex=4\r\nMagic=4\r\nPos=1,2,3\r\n"
                                "[Class]=Group\r\nIndex=4\r\nMagic=4\r\nIndex=-1\r\nMagic=0\r\nCount=2\r\n"
                                "Index=7\r\nMagic=9\r\nIndex=8\r\n"),
                        [](Scene& scene, View&) {
                            Group* group = OnlyOf<Group>(scene);
                            ASSERT_EQ(ResolveObjects(group->GetMembers()).size(), 2u);
                            for (Object* member : ResolveObjects(group->GetMembers())) {
                                EXPECT_EQ(member->GetGroup(), group->GetHandle());
                            }
                        }},
        UnusualDocument{"PositionNotFinite",
                        Unusual("[Class]=Text\r\nIndex=7\r\nMagic=9\r\nIndex=-1\r\nMagic=0\r\nPos=nan,inf,1\r\n"),
                        [](Scene& scene, View&) { EXPECT_EQ(OnlyOf<Text>(scene)->position, Vec3()); }},
        UnusualDocument{"OutlinePointNotFinite",
                        Unusual("[Class]=Region\r\nIndex=2\r\nMagic=2\r\nIndex=-1\r\nMagic=0\r\nClosed=1\r\n"
                                "NumData=0\r\nNumPoints=3\r\nP0=0,nan,0,inf,1\r\nP1=-inf,0,0,0,2\r\n"
                                "P2=0,0,1e39,0,3\r\n"),
                        [](Scene& scene, View&) {
                            Region* region = OnlyOf<Region>(scene);
                            ASSERT_EQ(region->GetPointCount(), 3);
                            EXPECT_EQ(region->outline.GetPoint(0), Vec3());
                            EXPECT_EQ(region->outline.GetPoint(1), Vec3());
                            EXPECT_EQ(region->outline.GetPoint(2), Vec3());
                        }},
        UnusualDocument{"SettingNotFinite",
                        Unusual("", Views, "[Settings]=0\r\nRTViewWalkHeight=nan\r\nGridSize=inf\r\n"),
                        [](Scene&, View&) {
                            const Settings& settings = *App::Get().GetSettings();
                            EXPECT_TRUE(std::isfinite(settings.rtViewWalkHeight));
                            EXPECT_TRUE(std::isfinite(settings.gridSize));
                        }},
        UnusualDocument{
            "CameraNotFinite",
            Unusual("", "[ViewSettings 0]=0\r\nEye=nan,500,20\r\nAt=10,0,20\r\n[ViewSettings 1]=1\r\n"
                        "Eye=100,60,-50\r\nAt=inf,0,400\r\nViewSetting=1\r\n"),
            [](Scene&, View& view) { EXPECT_EQ(view.GetCamera(View::PerspectiveMode).eye, Vec3(100, 60, -50)); }},
        // Finite, but so far out that no view can be built on it (its eye cannot be raised off its
        // target): the view the program had stays.
        UnusualDocument{"CameraFarBeyondTheGarden",
                        Unusual("", "[ViewSettings 0]=0\r\nEye=10,500,20\r\nAt=10,0,20\r\n[ViewSettings 1]=1\r\n"
                                    "Eye=3e38,3e38,3e38\r\nAt=3e38,3e38,3e38\r\nViewSetting=1\r\n"),
                        [](Scene&, View& view) {
                            Matrix inverse = view.GetViewTransform().matrix;
                            EXPECT_TRUE(inverse.TryInvert());
                        }}),
    [](const testing::TestParamInfo<UnusualDocument>& row) { return std::string(row.param.name); });

// A saved document cut short anywhere (at a block's end or in the middle of a line), or followed by
// random bytes after its first line, or with a line longer than a read takes: each is refused, and
// the open document, its title, path and modified state stay.
TEST_F(SceneTest, DamagedCopiesOfASavedDocumentAreRefused) {
    AddText({10, 0, 20});
    AddRegion({100, 0, 50});
    const std::string saved = ScratchPath("whole.qmd");
    ASSERT_TRUE(scene->Save(saved));
    const std::string whole = ReadWholeFile(saved);
    scene->SetModified(true);
    const std::string before = ObjectsText();
    const std::string title = scene->GetTitle();
    const float gridSize = App::Get().GetSettings()->gridSize;

    auto at = [&whole](const char* text) {
        const size_t found = whole.find(text);
        EXPECT_NE(found, std::string::npos) << text;
        return found;
    };
    std::vector<std::pair<std::string, std::string>> copies;
    for (const char* block : {"[Settings]", "[SceneObjects]", "FilterCount", "[DefaultProps]", "[ViewSettings 0]",
                              "[ViewSettings 1]", "ViewSetting="}) {
        copies.emplace_back(std::string("cut before ") + block, whole.substr(0, at(block)));
        copies.emplace_back(std::string("cut inside ") + block, whole.substr(0, at(block) + 5));
    }
    copies.emplace_back("cut before the last line end", whole.substr(0, whole.size() - 2));
    std::string tail = whole.substr(0, whole.find('\n') + 1);
    uint32_t seed = 12345;
    for (int i = 0; i < 64 * 1024; ++i) {
        seed = seed * 214013u + 2531011u;
        tail += static_cast<char>(seed >> 16);
    }
    copies.emplace_back("random bytes after the version", tail);
    std::string longLine = whole;
    longLine.insert(at("GridSize="), "AmbientSound=" + std::string(1 << 20, 'x') + "\r\n");
    copies.emplace_back("a line of a mebibyte", longLine);

    for (const auto& [name, text] : copies) {
        SCOPED_TRACE(name);
        const std::string path = ScratchPath("damaged.qmd");
        WriteWholeFile(path, text);
        App::Get().GetSettings()->gridSize = gridSize;
        EXPECT_FALSE(scene->Open(path));
        EXPECT_EQ(ObjectsText(), before);
        EXPECT_EQ(scene->GetTitle(), title);
        EXPECT_TRUE(scene->GetPath().empty() || scene->GetPath() == saved);
        EXPECT_TRUE(scene->IsModified());
        EXPECT_EQ(App::Get().GetSettings()->gridSize, gridSize);
        EXPECT_TRUE(std::find(services.recentFiles.begin(), services.recentFiles.end(), path) ==
                    services.recentFiles.end());
        ASSERT_FALSE(prompter.texts.empty());
        EXPECT_EQ(prompter.texts.back().rfind("File " + path + " is not a valid water garden.\n", 0), 0u)
            << prompter.texts.back();
    }

    // The whole document still opens, and so do valid but unusual ones: unknown keys and sections,
    // and the view's records in the other order.
    ASSERT_TRUE(scene->Open(saved));
    std::string unusual = whole;
    unusual.insert(at("[DefaultProps]"), "[Garden Notes]=1\r\nNote=a pond by the oak\r\n");
    unusual.insert(at("FilterCount"), "Mood=calm\r\n");
    const size_t first = unusual.find("[ViewSettings 0]");
    const size_t second = unusual.find("[ViewSettings 1]");
    const size_t mode = unusual.find("ViewSetting=");
    unusual = unusual.substr(0, first) + unusual.substr(second, mode - second) + unusual.substr(first, second - first) +
              unusual.substr(mode);
    const std::string path = ScratchPath("unusual.qmd");
    WriteWholeFile(path, unusual);
    EXPECT_TRUE(scene->Open(path));
    EXPECT_EQ(CountKind(*scene, ClassIds::Text), 1);
}

// A document marked read-only is not replaced, and the user is told; a document reached through a link
// is saved into the file the link names, and the link stays.
TEST_F(SceneTest, ReadOnlyDocumentsStayAndLinksAreWrittenThrough) {
    AddText({1, 0, 1});
    const std::string kept = ScratchPath("kept.qmd");
    WriteWholeFile(kept, "FileVersion=102\r\n");
    chmod(kept.c_str(), 0444);
    EXPECT_FALSE(scene->Save(kept));
    EXPECT_EQ(ReadWholeFile(kept), "FileVersion=102\r\n");
    ASSERT_FALSE(prompter.texts.empty());
    EXPECT_EQ(prompter.texts.back(), "Error writing " + kept + ". Is disk full?\nThe file is read-only.");

    std::filesystem::create_directories(ScratchPath("real"));
    const std::string link = ScratchPath("linked.qmd");
    std::filesystem::create_symlink(ScratchPath("real/garden.qmd"), link);
    ASSERT_TRUE(scene->Save(link));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadWholeFile(ScratchPath("real/garden.qmd")).rfind("FileVersion=102\r\n", 0), 0u);
    EXPECT_EQ(scene->GetPath(), link);
}

TEST_F(SceneTest, AGroupDeletedAsEmptyLeavesNoHandleInTheSave) {
    // The text names group 4, whose own list is empty: the first update deletes the group.
    const std::string path = ScratchPath("lonely.qmd");
    WriteWholeFile(path, ObjectsOnly("[Class]=Text\r\nIndex=7\r\nMagic=9\r\nIndex=4\r\nMagic=4\r\nPos=5,6,7\r\n"
                                     "[Class]=Group\r\nIndex=4\r\nMagic=4\r\nIndex=-1\r\nMagic=0\r\nCount=0\r\n"));
    ASSERT_TRUE(scene->Open(path));
    scene->Update();
    EXPECT_EQ(CountKind(*scene, ClassIds::Group), 0);
    const std::string again = ScratchPath("again.qmd");
    ASSERT_TRUE(scene->Save(again));
    const std::string saved = ReadWholeFile(again);
    const size_t text = saved.find("[Class]=Text\r\n");
    ASSERT_NE(text, std::string::npos);
    // The record's own handle, then its group's: the null handle.
    const size_t group = saved.find("Index=", saved.find("Magic=", text));
    const std::string none = "Index=-1\r\nMagic=0\r\nPos=";
    EXPECT_EQ(saved.compare(group, none.size(), none), 0) << saved.substr(text, 80);
}

TEST_F(SceneTest, UnopenableFileIsReportedAndChangesNothing) {
    AddText({3, 0, 4});
    const std::string before = ObjectsText();
    EXPECT_FALSE(scene->Open(ScratchPath("nowhere.qmd")));
    EXPECT_EQ(ObjectsText(), before);
    ASSERT_FALSE(prompter.texts.empty());
    EXPECT_EQ(prompter.texts.back().rfind("Error opening", 0), 0u);
}

namespace {

ssize_t FailingDisk(int fd, const void* data, size_t size) {
    (void)fd;
    (void)data;
    (void)size;
    errno = ENOSPC;
    return -1;
}

} // namespace

TEST_F(SceneTest, FailedSaveKeepsTheOldFileAndTheModifiedState) {
    AddText({1, 0, 1});
    const std::string path = ScratchPath("keep.qmd");
    ASSERT_TRUE(scene->Save(path));
    const std::string saved = ReadWholeFile(path);

    AddText({2, 0, 2});
    scene->SetModified(true);
    Platform::SetReplaceFileWriteForTesting(&FailingDisk);
    const bool result = scene->Save(path);
    Platform::SetReplaceFileWriteForTesting(nullptr);

    EXPECT_FALSE(result);
    EXPECT_EQ(ReadWholeFile(path), saved);
    EXPECT_TRUE(scene->IsModified());
    ASSERT_FALSE(prompter.texts.empty());
    EXPECT_EQ(prompter.texts.back(), "Error writing " + path + ". Is disk full?\nThe disk is full.");
    // Nothing is left beside the document.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scratch)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);

    // A folder that does not exist fails the same way.
    EXPECT_FALSE(scene->Save(ScratchPath("missing/garden.qmd")));
    EXPECT_TRUE(scene->IsModified());
    EXPECT_EQ(scene->GetPath(), path);
}
