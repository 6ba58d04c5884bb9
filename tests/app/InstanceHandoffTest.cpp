// A second start hands its document to the running instance: the request file, what the running
// instance refuses in it, the second start itself, and the running instance opening the document after
// the save-changes question.
#include "app/InstanceHandoff.h"
#include "app/AppStartup.h"

#include "app/AppWin.h"
#include "core/App.h"
#include "core/Prompter.h"
#include "core/SettingsBackend.h"
#include "document/Scene.h"
#include "platform/FileSystem.h"
#include "platform/NamedMutex.h"
#include "support/Files.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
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

TEST_F(InstanceHandoffTest, TheRequestSitsBesideTheLock) {
    EXPECT_EQ(InstanceHandoff::RequestPathFor("/run/user/5/QuillmereMutex.lock"), "/run/user/5/QuillmereMutex.open");
}

TEST_F(InstanceHandoffTest, CarriesAnAbsoluteDocumentPathOnce) {
    // A relative path is the second start's, from its own current folder.
    ASSERT_TRUE(InstanceHandoff::Send(request, "Garden.QMD"));
    EXPECT_EQ(ReadWholeFile(request), document + "\n");

    std::string taken;
    ASSERT_TRUE(InstanceHandoff::Take(request, taken));
    EXPECT_EQ(taken, document);
    EXPECT_FALSE(fs::exists(request));
    EXPECT_FALSE(InstanceHandoff::Take(request, taken));

    // Only document paths are sent.
    EXPECT_FALSE(InstanceHandoff::Send(request, "notes.txt"));
    EXPECT_FALSE(fs::exists(request));
}

struct BadRequest {
    const char* name;
    std::string text; // "@" stands for the folder of the test's document
};

class RefusedRequestTest : public InstanceHandoffTest, public testing::WithParamInterface<BadRequest> {};

TEST_P(RefusedRequestTest, IsRemovedAndNothingOpens) {
    std::string text = GetParam().text;
    if (const size_t at = text.find('@'); at != std::string::npos) {
        text.replace(at, 1, folder.string());
    }
    WriteWholeFile(request, text);
    std::string taken = "unchanged";
    EXPECT_FALSE(InstanceHandoff::Take(request, taken));
    EXPECT_EQ(taken, "unchanged");
    EXPECT_FALSE(fs::exists(request));
}

INSTANTIATE_TEST_SUITE_P(Requests, RefusedRequestTest,
                         testing::Values(BadRequest{"Empty", ""}, BadRequest{"Relative", "Garden.QMD\n"},
                                         BadRequest{"NotADocument", "@/Garden.QMD.sh\n"},
                                         BadRequest{"Missing", "@/Other.qmd\n"},
                                         BadRequest{"TwoLines", "@/Garden.QMD\n@/Garden.QMD\n"},
                                         BadRequest{"ControlCharacter", "@/Gar\x1b"
                                                                        "den.QMD\n"},
                                         BadRequest{"TooLong", "/" + std::string(5000, 'a') + ".qmd\n"}),
                         [](const testing::TestParamInfo<BadRequest>& param) { return param.param.name; });

TEST_F(InstanceHandoffTest, ALinkInPlaceOfTheRequestIsNotFollowed) {
    const std::string elsewhere = (folder / "elsewhere").string();
    WriteWholeFile(elsewhere, document + "\n");
    fs::create_symlink(elsewhere, request);
    std::string taken;
    EXPECT_FALSE(InstanceHandoff::Take(request, taken));
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(request)));
    EXPECT_TRUE(fs::exists(elsewhere));
}

std::vector<char*> Arguments(std::initializer_list<const char*> args) {
    std::vector<char*> argv{const_cast<char*>("Quillmere")};
    for (const char* arg : args) {
        argv.push_back(const_cast<char*>(arg));
    }
    return argv;
}

std::string InstanceRequestPath() {
    auto mutex = Platform::NamedMutex::Create("QuillmereMutex");
    return mutex != nullptr ? InstanceHandoff::RequestPathFor(mutex->GetLockPath()) : std::string();
}

TEST_F(InstanceHandoffTest, ASecondStartHandsItsDocumentOverAndLeavesTheLogAlone) {
    auto first = Platform::NamedMutex::Create("QuillmereMutex");
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->Wait(0));
    WriteWholeFile("log.txt", "the running instance's log\n");
    const std::string instanceRequest = InstanceHandoff::RequestPathFor(first->GetLockPath());
    fs::remove(instanceRequest);

    std::vector<char*> argv = Arguments({"-software", "Garden.QMD"});
    EXPECT_FALSE(App::Get().InitInstance(static_cast<int>(argv.size()), argv.data()));
    EXPECT_EQ(AppStartup::Get()->GetParts(), nullptr);
    EXPECT_EQ(ReadWholeFile(instanceRequest), document + "\n");
    EXPECT_EQ(ReadWholeFile("log.txt"), "the running instance's log\n");

    // Without a document nothing is handed over.
    fs::remove(instanceRequest);
    argv = Arguments({});
    EXPECT_FALSE(App::Get().InitInstance(static_cast<int>(argv.size()), argv.data()));
    EXPECT_FALSE(fs::exists(instanceRequest));
    first->Release();
}

// Answers the save-changes question with a button of the test's choice.
class AnsweringPrompter final : public Prompter {
public:
    int Show(const std::string&, unsigned) override {
        ++asked;
        return answer;
    }
    int answer = PromptResult::Cancel;
    int asked = 0;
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
};

TEST_F(RunningInstanceTest, OpensAHandedOverDocumentAfterTheSaveQuestion) {
    const std::string instanceRequest = InstanceRequestPath();
    ASSERT_FALSE(instanceRequest.empty());
    Scene& scene = *Scene::Get();

    // A modified document: cancel keeps it, and the request is gone.
    scene.SetModified(true);
    ASSERT_TRUE(InstanceHandoff::Send(instanceRequest, document));
    App::Get().Frame();
    EXPECT_EQ(prompter.asked, 1);
    EXPECT_TRUE(scene.GetPath().empty());
    EXPECT_TRUE(scene.IsModified());
    EXPECT_FALSE(fs::exists(instanceRequest));

    // No discards the changes and opens the document, even while the program is minimised, which it
    // is then no longer.
    prompter.answer = PromptResult::No;
    AppWin::Get()->Show(Platform::ShowMode::Minimize);
    ASSERT_TRUE(AppWin::Get()->IsMinimized());
    ASSERT_TRUE(InstanceHandoff::Send(instanceRequest, document));
    App::Get().Frame();
    EXPECT_FALSE(AppWin::Get()->IsMinimized());
    EXPECT_EQ(prompter.asked, 2);
    EXPECT_EQ(scene.GetPath(), document);
    EXPECT_FALSE(scene.IsModified());
}

} // namespace
