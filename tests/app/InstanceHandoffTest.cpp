// A second start hands its document to the running instance: the requests and their order, what the
// running instance refuses in them, second starts one at a time and several at once, and the running
// instance opening the documents after the save-changes question, or telling why it cannot.
#include "app/InstanceHandoff.h"
#include "app/AppStartup.h"

#include "app/AppWin.h"
#include "core/App.h"
#include "core/Prompter.h"
#include "core/SettingsBackend.h"
#include "document/Scene.h"
#include "platform/system/Clock.h"
#include "platform/system/FileSystem.h"
#include "platform/system/NamedMutex.h"
#include "support/Files.h"
#include "support/ScratchFolder.h"
#include "support/ScratchUserSettings.h"
#include "support/SelfChild.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A scratch folder as the current one, with a document file in it.
class InstanceHandoffTest : public testing::Test {
protected:
    void SetUp() override {
        AppStartup::Install();
        saved = Platform::GetCurrentDirectory();
        ASSERT_TRUE(Platform::ChangeDirectory(folder.string()));
        document = (folder / "Garden.QMD").string();
        WriteWholeFile(document, "FileVersion=102\n");
        request = (folder / "QuillmereMutex.open").string();
    }
    void TearDown() override { Platform::ChangeDirectory(saved); }

    std::string saved;
    const ScratchFolder scratch;
    const fs::path folder = scratch.Path();
    std::string document;
    std::string request;
};

// The requests of a lock in the test's folder.
class RequestsTest : public InstanceHandoffTest {
protected:
    std::vector<std::string> Requests() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() == ".open") {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    }
    // Takes every waiting request.
    std::vector<std::string> TakeAll() const {
        std::vector<std::string> taken;
        for (std::string path; InstanceHandoff::TakeNext(lock, path);) {
            taken.push_back(path);
        }
        return taken;
    }
    const std::string lock = (folder / "QuillmereMutex.lock").string();
};

TEST_F(RequestsTest, EachStartLeavesItsOwnRequestAndTheyAreTakenInTheOrderOfTheStarts) {
    EXPECT_EQ(InstanceHandoff::RequestPathFor("/run/user/5/QuillmereMutex.lock", 42, 7),
              "/run/user/5/QuillmereMutex.0000000000000000042.0000000007.open");
    // A relative path is the second start's, from its own current folder.
    const std::string other = (folder / "Other.qmd").string();
    const std::string third = (folder / "Third.qmd").string();
    ASSERT_TRUE(InstanceHandoff::Send(lock, 300, "Garden.QMD"));
    ASSERT_TRUE(InstanceHandoff::Send(lock, 100, other));
    ASSERT_TRUE(InstanceHandoff::Send(lock, 2000, third));
    EXPECT_EQ(Requests().size(), 3u);
    EXPECT_EQ(ReadWholeFile(InstanceHandoff::RequestPathFor(lock, 300, int(getpid()))), document + "\n");
    // A file that does not exist is handed over all the same: the running instance says it cannot open it.
    EXPECT_EQ(TakeAll(), (std::vector<std::string>{other, document, third}));
    EXPECT_TRUE(Requests().empty());

    // Only document paths are sent.
    EXPECT_FALSE(InstanceHandoff::Send(lock, 400, "notes.txt"));
    EXPECT_TRUE(Requests().empty());
}

TEST_F(RequestsTest, RequestsLeftForAnEarlierInstanceAreRemovedAtStart) {
    ASSERT_TRUE(InstanceHandoff::Send(lock, 100, document));
    const std::string old = InstanceHandoff::RequestPathFor(lock, 100, int(getpid()));
    fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(1));
    const std::string other = (folder / "Other.qmd").string();
    ASSERT_TRUE(InstanceHandoff::Send(lock, 200, other));
    // Ours started an hour later than the old request was written, a minute before the new one.
    InstanceHandoff::RemoveStale(lock, Platform::WallClockNanoseconds() - 60'000'000'000LL);
    EXPECT_EQ(TakeAll(), std::vector<std::string>{other});
}

struct BadRequest {
    const char* name;
    std::string text; // "@" stands for the folder of the test's document
};

class RefusedRequestTest : public RequestsTest, public testing::WithParamInterface<BadRequest> {};

// A refused request goes, and the next one is taken.
TEST_P(RefusedRequestTest, IsRemovedAndTheNextIsTaken) {
    std::string text = GetParam().text;
    if (const size_t at = text.find('@'); at != std::string::npos) {
        text.replace(at, 1, folder.string());
    }
    WriteWholeFile(InstanceHandoff::RequestPathFor(lock, 100, 1), text);
    ASSERT_TRUE(InstanceHandoff::Send(lock, 200, document));
    EXPECT_EQ(TakeAll(), std::vector<std::string>{document});
    EXPECT_TRUE(Requests().empty());
}

INSTANTIATE_TEST_SUITE_P(Requests, RefusedRequestTest,
                         testing::Values(BadRequest{"Empty", ""}, BadRequest{"Relative", "Garden.QMD\n"},
                                         BadRequest{"NotADocument", "@/Garden.QMD.sh\n"},
                                         BadRequest{"TwoLines", "@/Garden.QMD\n@/Garden.QMD\n"},
                                         BadRequest{"ControlCharacter", "@/Gar\x1b"
                                                                        "den.QMD\n"},
                                         BadRequest{"TooLong", "/" + std::string(5000, 'a') + ".qmd\n"}),
                         [](const testing::TestParamInfo<BadRequest>& param) { return param.param.name; });

// Only plain files of this user are read: a link is not followed, a folder not entered, and the request
// of another user (root can make one) not taken.
TEST_F(RequestsTest, OnlyPlainFilesOfThisUserAreTaken) {
    const std::string elsewhere = (folder / "elsewhere").string();
    WriteWholeFile(elsewhere, document + "\n");
    fs::create_symlink(elsewhere, InstanceHandoff::RequestPathFor(lock, 100, 1));
    fs::create_directory(InstanceHandoff::RequestPathFor(lock, 200, 1));
    if (geteuid() == 0) {
        const std::string foreign = InstanceHandoff::RequestPathFor(lock, 300, 1);
        WriteWholeFile(foreign, document + "\n");
        ASSERT_EQ(chown(foreign.c_str(), 4321, 4321), 0);
    }
    std::string taken;
    EXPECT_FALSE(InstanceHandoff::TakeNext(lock, taken));
    EXPECT_TRUE(taken.empty());
    EXPECT_TRUE(fs::exists(elsewhere));
    EXPECT_FALSE(fs::exists(fs::symlink_status(InstanceHandoff::RequestPathFor(lock, 100, 1))));
    EXPECT_FALSE(fs::exists(InstanceHandoff::RequestPathFor(lock, 300, 1)));
}

std::vector<char*> Arguments(std::initializer_list<const char*> args) {
    std::vector<char*> argv{const_cast<char*>("Quillmere")};
    for (const char* arg : args) {
        argv.push_back(const_cast<char*>(arg));
    }
    return argv;
}

std::string InstanceLockPath() {
    auto mutex = Platform::NamedMutex::Create("QuillmereMutex");
    return mutex != nullptr ? mutex->GetLockPath() : std::string();
}

TEST_F(InstanceHandoffTest, ASecondStartHandsItsDocumentOverAndLeavesTheLogAlone) {
    auto first = Platform::NamedMutex::Create("QuillmereMutex");
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->Wait(0));
    WriteWholeFile("log.txt", "the running instance's log\n");
    std::string taken;
    while (InstanceHandoff::TakeNext(first->GetLockPath(), taken)) {
    }

    std::vector<char*> argv = Arguments({"-software", "Garden.QMD"});
    EXPECT_FALSE(App::Get().InitInstance(static_cast<int>(argv.size()), argv.data()));
    EXPECT_EQ(AppStartup::Get()->GetParts(), nullptr);
    ASSERT_TRUE(InstanceHandoff::TakeNext(first->GetLockPath(), taken));
    EXPECT_EQ(taken, document);
    EXPECT_EQ(ReadWholeFile("log.txt"), "the running instance's log\n");

    // Without a document nothing is handed over.
    argv = Arguments({});
    EXPECT_FALSE(App::Get().InitInstance(static_cast<int>(argv.size()), argv.data()));
    EXPECT_FALSE(InstanceHandoff::TakeNext(first->GetLockPath(), taken));
    first->Release();
}

constexpr const char* HandedOverVariable = "QM_HANDED_OVER_DOCUMENT";

// A second start in a process of its own, for the document its case names.
TEST(InstanceHandoffChild, DISABLED_SecondStart) {
    const char* document = std::getenv(HandedOverVariable);
    ASSERT_NE(document, nullptr);
    AppStartup::Install();
    std::vector<char*> argv = Arguments({"-software", document});
    EXPECT_FALSE(App::Get().InitInstance(static_cast<int>(argv.size()), argv.data()));
}

// Starts made at once, as a file manager makes them for several chosen gardens, each hand theirs over.
TEST_F(InstanceHandoffTest, SeveralSecondStartsAtOnceAllHandTheirDocumentsOver) {
    auto first = Platform::NamedMutex::Create("QuillmereMutex");
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->Wait(0));
    std::vector<std::string> documents;
    std::vector<pid_t> children;
    for (const char* name : {"One.qmd", "Two.qmd", "Three.qmd", "Four.qmd"}) {
        documents.push_back((folder / name).string());
        children.push_back(
            SelfChild::Start("InstanceHandoffChild.DISABLED_SecondStart", {{HandedOverVariable, documents.back()}}));
        ASSERT_GT(children.back(), 0);
    }
    for (const pid_t child : children) {
        EXPECT_EQ(SelfChild::Wait(child), 0);
    }
    std::vector<std::string> taken;
    for (std::string path; InstanceHandoff::TakeNext(first->GetLockPath(), path);) {
        taken.push_back(path);
    }
    std::sort(taken.begin(), taken.end());
    std::sort(documents.begin(), documents.end());
    EXPECT_EQ(taken, documents);
    first->Release();
}

// Answers the save-changes question with a button of the test's choice.
class AnsweringPrompter final : public Prompter {
public:
    int Show(const std::string& text, unsigned) override {
        ++asked;
        texts.push_back(text);
        return answer;
    }
    int answer = PromptResult::Cancel;
    int asked = 0;
    std::vector<std::string> texts;
};

// The running program, started on the built data folder.
class RunningInstanceTest : public InstanceHandoffTest {
protected:
    void SetUp() override {
        InstanceHandoffTest::SetUp();
        fs::copy(BuiltDataPath(), folder / "data", fs::copy_options::recursive);
        App& app = App::Get();
        app.SetSettingsBackend(std::make_unique<MemorySettingsBackend>());
        std::vector<char*> argv = Arguments({"-software"});
        ASSERT_TRUE(app.InitInstance(static_cast<int>(argv.size()), argv.data()));
        app.SetPrompter(&prompter);
        ASSERT_NE(Scene::Get(), nullptr);
        // A document of the program's own making to hand over.
        ASSERT_TRUE(Scene::Get()->Save(document, false));
        Scene::Get()->New();
    }
    void TearDown() override {
        App::Get().SetPrompter(nullptr);
        App::Get().ExitInstance();
        App::Get().SetSettingsBackend(nullptr);
        InstanceHandoffTest::TearDown();
    }

    AnsweringPrompter prompter;
    const ScratchUserSettings userSettings{scratch};
};

TEST_F(RunningInstanceTest, OpensAHandedOverDocumentAfterTheSaveQuestion) {
    const std::string lock = InstanceLockPath();
    ASSERT_FALSE(lock.empty());
    Scene& scene = *Scene::Get();

    // A modified document: cancel keeps it, and the request is gone.
    scene.SetModified(true);
    ASSERT_TRUE(InstanceHandoff::Send(lock, 100, document));
    App::Get().Frame();
    EXPECT_EQ(prompter.asked, 1);
    EXPECT_TRUE(scene.GetPath().empty());
    EXPECT_TRUE(scene.IsModified());
    std::string left;
    EXPECT_FALSE(InstanceHandoff::TakeNext(lock, left));

    // No discards the changes and opens the document, even while the program is minimised, which it
    // is then no longer.
    prompter.answer = PromptResult::No;
    AppWin::Get()->Show(Platform::ShowMode::Minimize);
    ASSERT_TRUE(AppWin::Get()->IsMinimized());
    ASSERT_TRUE(InstanceHandoff::Send(lock, 200, document));
    App::Get().Frame();
    EXPECT_FALSE(AppWin::Get()->IsMinimized());
    EXPECT_EQ(prompter.asked, 2);
    EXPECT_EQ(scene.GetPath(), document);
    EXPECT_FALSE(scene.IsModified());
}

// Requests of several starts open one after the other in the order of the starts; a file that cannot be
// opened is told as File > Open tells it.
TEST_F(RunningInstanceTest, HandedOverDocumentsOpenInTurnAndAFileThatCannotBeOpenedIsTold) {
    const std::string lock = InstanceLockPath();
    ASSERT_FALSE(lock.empty());
    Scene& scene = *Scene::Get();
    const std::string missing = (folder / "Gone.qmd").string();
    const std::string second = (folder / "Second.qmd").string();
    fs::copy_file(document, second);
    ASSERT_TRUE(InstanceHandoff::Send(lock, 300, document));
    ASSERT_TRUE(InstanceHandoff::Send(lock, 100, missing));
    ASSERT_TRUE(InstanceHandoff::Send(lock, 200, second));

    App::Get().Frame();
    ASSERT_EQ(prompter.texts.size(), 1u);
    EXPECT_EQ(prompter.texts[0].rfind("Error opening " + missing, 0), 0u) << prompter.texts[0];
    EXPECT_TRUE(scene.GetPath().empty());
    App::Get().Frame();
    EXPECT_EQ(scene.GetPath(), second);
    App::Get().Frame();
    EXPECT_EQ(scene.GetPath(), document);
    EXPECT_EQ(prompter.texts.size(), 1u);
}

} // namespace
