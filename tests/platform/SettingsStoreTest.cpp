/*
 * Runs the settings store against real files and checks exact round trips, lookups without regard
 * to case, file permissions, and recovery from damaged or interrupted stores. The fixture points
 * both scopes at a scratch folder and gathers log text in one global string, so a test can also
 * assert that nothing, or just one line, was reported. Tests write through keys from Create and
 * mostly read back through Open, whose keys refuse changes. Paths and log sink are set by free
 * functions, outside any key, so they must be in place before a key is used and be put back
 * afterwards.
 */
#include "platform/system/SettingsStore.h"

#include "platform/system/Diagnostics.h"
#include "platform/system/FileSystem.h"
#include "platform/system/System.h"
#include "support/Files.h"
#include "support/ScratchFolder.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using Platform::SettingsKey;
using Platform::SettingsScope;
using Platform::SettingsType;

namespace {

constexpr const char* s_settingsKey = "Software\\Tessaly\\Quillmere\\Settings";

std::string s_log;
void CaptureLog(const char* text) {
    s_log += text;
    s_log += '\n';
}

// Each test gets stores of its own in a fresh folder, and the log as text.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        userPath = (folder / "user.settings").string();
        machinePath = (folder / "machine.settings").string();
        Platform::SetSettingsStorePath(SettingsScope::User, userPath);
        Platform::SetSettingsStorePath(SettingsScope::Machine, machinePath);
        s_log.clear();
        Platform::SetLogSink(CaptureLog);
    }
    // An empty path selects the default location again, and dropping the sink keeps later log
    // lines out of s_log.
    void TearDown() override {
        Platform::SetLogSink(nullptr);
        Platform::SetSettingsStorePath(SettingsScope::User, {});
        Platform::SetSettingsStorePath(SettingsScope::Machine, {});
    }

    // Must stay declared above folder: members are initialised in declaration order, and folder is
    // taken from it.
    const ScratchFolder scratch;
    const std::filesystem::path folder = scratch.Path();
    std::string userPath;
    std::string machinePath;
};

} // namespace

TEST_F(SettingsStoreTest, EveryTypeRoundTrips) {
    // The multiplier is odd, so the 44 bytes all differ and a shifted or truncated copy would
    // show: they start 200, 237, then 274 cut to 18.
    std::vector<uint8_t> placement(44);
    for (size_t i = 0; i < placement.size(); ++i) {
        placement[i] = uint8_t(i * 37 + 200);
    }
    // The e stands in a literal of its own because \x9f would otherwise absorb it as another hex
    // digit. The last text has 10 characters before the literal's terminator, so a length of 11
    // gives it an inner NUL and a final one; both have to survive the round trip.
    const std::string texts[] = {"",
                                 "/opt/quillmere",
                                 "quotes \" and \\backslashes\\ [x]=y",
                                 "line\nbreak\r\ttab",
                                 "Gr\xc3\xbc\xc3\x9f"
                                 "e",
                                 std::string("nul\0byte\x01\x7f", 11)};
    {
        // This block ends the writing key's life before the reads begin, so they go through a key
        // of their own from Open.
        auto key = SettingsKey::Create(SettingsScope::User, s_settingsKey);
        ASSERT_TRUE(key);
        for (uint32_t value : {0u, 1u, 0xFFFFFFFFu}) {
            ASSERT_TRUE(key->SetInteger("Int" + std::to_string(value), value));
        }
        for (size_t i = 0; i < std::size(texts); ++i) {
            ASSERT_TRUE(key->SetString("Text" + std::to_string(i), texts[i]));
        }
        ASSERT_TRUE(key->SetBinary("AppWindow", placement));
        ASSERT_TRUE(key->SetBinary("Empty", {}));
        ASSERT_TRUE(key->SetString("odd \"name\"\n=", "v"));
    }
    auto key = SettingsKey::Open(SettingsScope::User, s_settingsKey);
    ASSERT_TRUE(key);
    for (uint32_t value : {0u, 1u, 0xFFFFFFFFu}) {
        auto stored = key->QueryValue("Int" + std::to_string(value));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->type, SettingsType::Integer);
        EXPECT_EQ(stored->Size(), 4u);
        EXPECT_EQ(key->GetInteger("Int" + std::to_string(value), 77), value);
    }
    for (size_t i = 0; i < std::size(texts); ++i) {
        std::string text = "unchanged";
        EXPECT_TRUE(key->GetString("Text" + std::to_string(i), &text));
        EXPECT_EQ(text, texts[i]) << i;
        EXPECT_EQ(key->QueryValue("Text" + std::to_string(i))->Size(), texts[i].size());
    }
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(key->GetBinary("AppWindow", &bytes));
    EXPECT_EQ(bytes, placement);
    // bytes still holds the 44 bytes of the read before, so this also shows that an empty value
    // clears the caller's vector.
    EXPECT_TRUE(key->GetBinary("Empty", &bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(key->QueryValue("odd \"name\"\n=")->AsString(), "v");
    EXPECT_EQ(s_log, "");
}

TEST_F(SettingsStoreTest, TypeMismatchAndMissingValuesGiveTheFallback) {
    auto key = SettingsKey::Create(SettingsScope::User, s_settingsKey);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->SetString("Metric", "1"));
    ASSERT_TRUE(key->SetInteger("Count", 3));
    std::string text = "kept";
    std::vector<uint8_t> bytes = {9};
    // The text 1 is not converted to a number: a value of another type acts like a missing one, so
    // 10 comes back. The string and binary getters return false and leave the caller's variable
    // alone.
    EXPECT_EQ(key->GetInteger("Metric", 10), 10u);
    EXPECT_EQ(key->GetInteger("Missing", 10), 10u);
    EXPECT_FALSE(key->GetString("Count", &text));
    EXPECT_FALSE(key->GetBinary("Count", &bytes));
    EXPECT_FALSE(key->QueryValue("Missing"));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(bytes, std::vector<uint8_t>{9});
}

TEST_F(SettingsStoreTest, KeysAndNamesIgnoreCase) {
    ASSERT_TRUE(SettingsKey::Create(SettingsScope::User, s_settingsKey)->SetInteger("ShowIntro", 0));
    auto key = SettingsKey::Open(SettingsScope::User, "SOFTWARE\\tessaly\\QUILLMERE\\settings");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->GetInteger("showintro", 1), 0u);
    // A key exists through the keys below it; a partial name is no key.
    EXPECT_TRUE(SettingsKey::Open(SettingsScope::User, "Software\\Tessaly"));
    EXPECT_FALSE(SettingsKey::Open(SettingsScope::User, "Software\\Tess"));
    EXPECT_FALSE(SettingsKey::Open(SettingsScope::User, "Software\\Tessaly\\Quillmere\\Settings\\More"));
    // Writing under another case replaces the value and keeps the first spelling.
    ASSERT_TRUE(
        SettingsKey::Create(SettingsScope::User, "software\\TESSALY\\quillmere\\SETTINGS")->SetInteger("SHOWINTRO", 1));
    // key was opened before the second write, which went through a different key object, and still
    // sees it: its reads are no snapshot from the time of opening.
    EXPECT_EQ(key->GetValueNames(), std::vector<std::string>{"ShowIntro"});
    EXPECT_EQ(key->GetInteger("ShowIntro", 0), 1u);
    // A leading, trailing or doubled backslash would leave an empty component in the path, and a
    // line break is refused within a component.
    for (const char* path : {"", "\\Software", "Software\\", "Software\\\\Tessaly", "Soft\nware"}) {
        EXPECT_FALSE(SettingsKey::Create(SettingsScope::User, path)) << path;
    }
}

TEST_F(SettingsStoreTest, DeleteEnumerateAndReadOnlyKeys) {
    auto key = SettingsKey::Create(SettingsScope::User, s_settingsKey);
    ASSERT_TRUE(key);
    for (const char* name : {"File1", "File2", "File3"}) {
        ASSERT_TRUE(key->SetString(name, name));
    }
    ASSERT_TRUE(key->SetInteger("File2", 2)); // another type replaces in place
    EXPECT_EQ(key->GetValueNames(), (std::vector<std::string>{"File1", "File2", "File3"}));
    EXPECT_TRUE(key->DeleteValue("file1"));
    EXPECT_FALSE(key->DeleteValue("File1"));
    EXPECT_EQ(key->GetValueNames(), (std::vector<std::string>{"File2", "File3"}));

    auto reader = SettingsKey::Open(SettingsScope::User, s_settingsKey);
    ASSERT_TRUE(reader);
    EXPECT_FALSE(reader->SetInteger("File9", 9));
    EXPECT_FALSE(reader->DeleteValue("File2"));
    EXPECT_EQ(reader->GetValueNames(), (std::vector<std::string>{"File2", "File3"}));
    // A created key without values is still a key.
    ASSERT_TRUE(SettingsKey::Create(SettingsScope::User, "Software\\Tessaly\\Empty"));
    EXPECT_TRUE(SettingsKey::Open(SettingsScope::User, "Software\\Tessaly\\Empty"));
}

TEST_F(SettingsStoreTest, ScopesAreSeparateFiles) {
    // Opening does not create a store: it yields nothing here, and the same call on the user scope
    // below leaves no file behind.
    EXPECT_FALSE(SettingsKey::Open(SettingsScope::Machine, "Software\\Tessaly\\Quillmere"));
    ASSERT_TRUE(SettingsKey::Create(SettingsScope::Machine, "Software\\Tessaly\\Quillmere")
                    ->SetString("Directory", "/opt/quillmere"));
    EXPECT_FALSE(SettingsKey::Open(SettingsScope::User, "Software\\Tessaly\\Quillmere"));
    EXPECT_TRUE(std::filesystem::exists(machinePath));
    EXPECT_FALSE(std::filesystem::exists(userPath));

    Platform::SetSettingsStorePath(SettingsScope::User, {});
    Platform::SetSettingsStorePath(SettingsScope::Machine, {});
    // The expected path is built from XDG_CONFIG_HOME, so the test run must have it set; a null
    // pointer cannot become a std::string.
    EXPECT_EQ(Platform::GetSettingsStorePath(SettingsScope::User),
              std::string(std::getenv("XDG_CONFIG_HOME")) + "/Tessaly/Quillmere/user.settings");
    EXPECT_EQ(Platform::GetSettingsStorePath(SettingsScope::Machine),
              Platform::ExecutableDirectory() + "/machine.settings");
}

TEST_F(SettingsStoreTest, NewStoresArePrivateAndOldOnesKeepTheirMode) {
    ASSERT_TRUE(SettingsKey::Create(SettingsScope::User, s_settingsKey)->SetInteger("Metric", 1));
    struct stat info {};
    ASSERT_EQ(stat(userPath.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    chmod(userPath.c_str(), 0640);
    // A save puts a new file in the old one's place, so the 0640 set above survives only if the
    // store carries the mode over.
    ASSERT_TRUE(SettingsKey::Create(SettingsScope::User, s_settingsKey)->SetInteger("Metric", 0));
    ASSERT_EQ(stat(userPath.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

class CorruptStoreTest : public SettingsStoreTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CorruptStoreTest, IsReportedMovedAsideAndReplaced) {
    std::string damaged = GetParam();
    WriteWholeFile(userPath, damaged);
    // Reading reports the damage once and leaves the file alone.
    EXPECT_FALSE(SettingsKey::Open(SettingsScope::User, s_settingsKey));
    EXPECT_FALSE(SettingsKey::Open(SettingsScope::User, s_settingsKey));
    EXPECT_NE(s_log.find("damaged"), std::string::npos) << s_log;
    // The first line end is also the last character, so two failed opens logged one message. The
    // check for "damaged" is needed too: with an empty log both sides here would be npos and
    // compare equal.
    EXPECT_EQ(s_log.find('\n'), s_log.size() - 1) << s_log;
    EXPECT_EQ(ReadWholeFile(userPath), damaged);
    EXPECT_FALSE(std::filesystem::exists(userPath + ".corrupt"));

    auto key = SettingsKey::Create(SettingsScope::User, s_settingsKey);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->SetInteger("Metric", 1));
    EXPECT_EQ(ReadWholeFile(userPath + ".corrupt"), damaged);
    s_log.clear();
    EXPECT_EQ(SettingsKey::Open(SettingsScope::User, s_settingsKey)->GetInteger("Metric", 0), 1u);
    EXPECT_EQ(s_log, "");
}

// The entries break the format's rules: a first line with version 1, a section before the values,
// closed brackets, quoted names, known types. Numbers must fit 32 bits without a sign, so
// 4294967296 is one too large. Bytes need complete pairs of hex digits, which abc and zz are not.
// Text needs a closing quote, known escapes and nothing after it.
INSTANTIATE_TEST_SUITE_P(Damage, CorruptStoreTest,
                         ::testing::Values("", "not a store\n", "Quillmere settings 2\n",
                                           "Quillmere settings 1\n\"Metric\"=int:1\n",
                                           "Quillmere settings 1\n[Software\\Tessaly\n",
                                           "Quillmere settings 1\n[Software]\n\"A\"=int:4294967296\n",
                                           "Quillmere settings 1\n[Software]\n\"A\"=int:-1\n",
                                           "Quillmere settings 1\n[Software]\n\"A\"=bytes:abc\n",
                                           "Quillmere settings 1\n[Software]\n\"A\"=bytes:zz\n",
                                           "Quillmere settings 1\n[Software]\n\"A\"=text:\"open\n",
                                           "Quillmere settings 1\n[Software]\n\"A\"=text:\"\\q\"\n",
                                           "Quillmere settings 1\n[Software]\n\"A\"=text:\"x\"tail\n",
                                           "Quillmere settings 1\n[Software]\n\"A\"=float:1.5\n",
                                           "Quillmere settings 1\n[Software]\nA=int:1\n"));

TEST_F(SettingsStoreTest, KillBeforeTheRenameKeepsTheOldStore) {
    auto key = SettingsKey::Create(SettingsScope::User, s_settingsKey);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->SetString("Directory", "/old"));
    std::string before = ReadWholeFile(userPath);

    // The child inherits the open key and the store paths, so it can save at once. The hook it
    // sets does not affect the parent's saves.
    pid_t child = fork();
    if (child == 0) {
        // The hook runs after the new content is written and before the rename. SIGKILL cannot be
        // caught, so no cleanup code runs in the child.
        Platform::SetSettingsWriteHook([](const char*) { kill(getpid(), SIGKILL); });
        key->SetString("Directory", "/new");
        // Reached only if the hook did not kill the process. _exit keeps the child from running
        // the rest of the test, and the parent's signal check then fails.
        _exit(0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    // The new store was complete beside the old one, under its hidden name, when the process died; the old
    // one stands untouched.
    std::vector<std::string> temporaries;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(".user.settings.quillmere-new-")) {
            temporaries.push_back(entry.path().string());
            EXPECT_NE(ReadWholeFile(entry.path().string()).find("/new"), std::string::npos);
        }
    }
    ASSERT_EQ(temporaries.size(), 1u);
    EXPECT_EQ(ReadWholeFile(userPath), before);
    std::string text;
    EXPECT_TRUE(key->GetString("Directory", &text));
    EXPECT_EQ(text, "/old");
    // While it may still be another process's running write, what the killed one left stays; once it is
    // old, the next write of the store takes it away.
    EXPECT_TRUE(key->SetString("Directory", "/later"));
    EXPECT_TRUE(std::filesystem::exists(temporaries[0]));
    // Moves the modification time back two hours instead of waiting. The age limit lies between
    // just written and that, so the next save removes the file and logs it.
    std::filesystem::last_write_time(temporaries[0],
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
    EXPECT_TRUE(key->SetString("Directory", "/last"));
    EXPECT_TRUE(key->GetString("Directory", &text));
    EXPECT_EQ(text, "/last");
    EXPECT_FALSE(std::filesystem::exists(temporaries[0]));
    EXPECT_NE(s_log.find("left by a save that did not finish"), std::string::npos) << s_log;
}
