// The data file system: plain files before archives, case-insensitive backslash paths, paths that
// stay inside the install folder, listings, defaults for missing files, and damaged archives.
#include "core/DataFileSystem.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "ArchiveWriter.h"
#include "core/App.h"
#include "core/ArchiveSource.h"
#include "core/LogFile.h"
#include "core/MemoryStream.h"
#include "core/PropertyList.h"
#include "core/SettingsBackend.h"
#include "platform/system/FileSystem.h"
#include "support/Files.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

namespace {

std::string Contents(DataStream* stream) {
    if (!stream) {
        return "<none>";
    }
    std::string bytes(stream->Size(), '\0');
    stream->Read(bytes.data(), uint32_t(bytes.size()));
    return bytes;
}

void WriteArchive(const ScratchFolder& folder, const std::string& relative, const std::vector<PackEntry>& entries,
                  uint8_t key = ArchiveFormat::DefaultKey) {
    std::string bytes, error;
    ASSERT_TRUE(BuildArchive(entries, key, bytes, error)) << error;
    folder.Write(relative, bytes);
}

class DataFileSystemTest : public ::testing::Test {
protected:
    // splash.txt is both a plain file and an entry of extra.dat, and oak.qvm is in both archives,
    // so the contents returned tell which source was used. The log is opened before the data file
    // system is built, so that whatever building it reports is caught.
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "fast");
        // Building a DataFileSystem changes the program-wide install folder, so the old one is
        // kept for TearDown.
        saved = InstallFolder();
        install.Write("data/default/default.jpg", "default image");
        install.Write("data/Effect/Splash.txt", "Rate=2\r\nSize=3\r\n");
        install.Write("data/sound/ambient/brook.wav", "brook");
        install.Write("data/sound/ambient/Rain.WAV", "rain");
        install.Write("data/sound/ambient/notes.txt", "not a sound");
        install.Write("data/sound/ambient/deeper/x.wav", "deeper");
        install.Write("outside.txt", "outside the data folder");
        WriteArchive(install, "data/extra.dat",
                     {{"data\\tree\\oak.qvm", "oak from extra"},
                      {"data\\effect\\splash.txt", "archive splash"},
                      {"data\\sound\\ambient\\wind.wav", "wind"},
                      {"data\\effect\\fog.txt", "Density=1\r\nColor=2\r\n"}});
        WriteArchive(install, "data/more.dat",
                     {{"data\\tree\\oak.qvm", "oak from more"}, {"data\\tree\\elm.qvm", "elm"}});
        logPath = install.Path() + "/log.txt";
        ASSERT_TRUE(App::Get().OpenLog(logPath.c_str()));
        DataFileSystem::Options options;
        options.installFolder = install.Path();
        options.userFolder = user.Path();
        files = std::make_unique<DataFileSystem>(options);
    }
    void TearDown() override {
        files.reset();
        LogFile::Get().Close();
        SetInstallFolder(saved);
    }
    std::string Open(const std::string& path, bool binary = true) { return Contents(files->Open(path, binary).get()); }
    std::string Log() const { return ReadWholeFile(logPath); }

    ScratchFolder install;
    ScratchFolder user;
    std::string saved, logPath;
    std::unique_ptr<DataFileSystem> files;
};

TEST_F(DataFileSystemTest, FindsPlainFilesBeforeArchivesAndTheFirstArchiveFirst) {
    // The user folder, the install folder and the two archives.
    EXPECT_EQ(files->GetSources().size(), 4u);
    EXPECT_EQ(DataFileSystem::Current(), files.get());
    EXPECT_EQ(Open("data\\effect\\splash.txt"), "Rate=2\r\nSize=3\r\n");
    EXPECT_EQ(Open("data\\tree\\oak.qvm"), "oak from extra");
    EXPECT_EQ(Open("data\\tree\\elm.qvm"), "elm");
}

TEST_F(DataFileSystemTest, OpenAndExistsAgreeOnEveryFormOfAPath) {
    std::string prefix = InstallFolder();
    struct Case {
        std::string path;
        std::string contents;
    } cases[] = {
        {"DATA\\TREE\\OAK.QVM", "oak from extra"},
        {".\\data\\tree\\Oak.qvm", "oak from extra"},
        {prefix + "data\\tree\\oak.qvm", "oak from extra"},
        {"c:\\qm\\data\\tree\\oak.qvm", "oak from extra"},
        {"data/tree/elm.qvm", "elm"},
        {install.Path() + "/data/sound/ambient/RAIN.wav", "rain"},
        {"data\\default\\DEFAULT.JPG", "default image"},
        {"data\\tree\\missing.qvm", "<none>"},
        {"", "<none>"},
        {"data\\..\\outside.txt", "<none>"},
        {"..\\outside.txt", "<none>"},
        {"\\etc\\passwd", "<none>"},
        {"d:\\data\\tree\\oak.qvm", "<none>"},
        {"data\\sound", "<none>"}, // a folder is no file
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Open(c.path), c.contents) << c.path;
        EXPECT_EQ(files->Exists(c.path), c.contents != "<none>") << c.path;
    }
    EXPECT_NE(Log().find("DataFileSystem::DataPath: refusing data path outside the install folder: ../outside.txt"),
              std::string::npos);
}

// One link is a file, the other a folder on the way to the file. Both targets exist and can be
// read, so only the refusal to leave the install folder makes them absent.
TEST_F(DataFileSystemTest, NoLinkLeadsOutOfTheInstallFolder) {
    ScratchFolder elsewhere;
    elsewhere.Write("secret.txt", "secret");
    ASSERT_EQ(symlink((elsewhere.Path() + "/secret.txt").c_str(), (install.Path() + "/data/secret.txt").c_str()), 0);
    ASSERT_EQ(symlink(elsewhere.Path().c_str(), (install.Path() + "/data/away").c_str()), 0);
    for (const char* path : {"data\\secret.txt", "data\\away\\secret.txt"}) {
        EXPECT_EQ(Open(path), "<none>") << path;
        EXPECT_FALSE(files->Exists(path)) << path;
    }
}

TEST_F(DataFileSystemTest, TextReadingDropsCarriageReturnsFromEverySource) {
    EXPECT_EQ(Open("data\\effect\\splash.txt", false), "Rate=2\nSize=3\n");
    EXPECT_EQ(Open("data\\effect\\fog.txt", false), "Density=1\nColor=2\n");
    EXPECT_EQ(Open("data\\effect\\fog.txt", true), "Density=1\r\nColor=2\r\n");
    PropertyList list;
    // fog.txt exists only inside extra.dat, so a successful load shows that property lists go
    // through the data file system.
    EXPECT_TRUE(list.Load("data\\effect\\fog.txt"));
    std::string color;
    EXPECT_TRUE(list.GetString("Color", color, ""));
    EXPECT_EQ(color, "2");
    EXPECT_FALSE(list.Load("data\\effect\\none.txt"));
}

// notes.txt is no sound and deeper\x.wav is not directly in the folder, so both stay out. Plain
// files come first, under the folder as the caller spelled it and the name as it is on disk, with
// "R" before "b" as capitals sort first. The archive's entry comes last, with the install folder
// in front and the archive's own spelling.
TEST_F(DataFileSystemTest, ListsAKindDirectlyInAFolderFromEverySource) {
    std::vector<std::string> found;
    files->List(FileKind::Sound, "data\\Sound\\Ambient\\", found);
    EXPECT_EQ(found, (std::vector<std::string>{"data\\Sound\\Ambient\\Rain.WAV", "data\\Sound\\Ambient\\brook.wav",
                                               InstallFolder() + "data\\sound\\ambient\\wind.wav"}));
    found.clear();
    files->List(FileKind::Model, InstallFolder() + "data\\tree", found);
    EXPECT_EQ(found.size(), 3u); // oak twice (one per archive) and elm
}

TEST_F(DataFileSystemTest, ThePerUserFolderComesFirstAndTakesWhatTheProgramWrites) {
    user.Write("data/tree/elm.qvm", "my elm");
    user.Write("data/Effect/splash.txt", "my splash");
    EXPECT_EQ(Open("data\\tree\\elm.qvm"), "my elm");
    EXPECT_EQ(Open("data\\effect\\splash.txt"), "my splash");
    EXPECT_TRUE(files->IsUserFile("DATA\\TREE\\ELM.QVM"));
    EXPECT_FALSE(files->IsUserFile("data\\tree\\oak.qvm"));
    std::vector<std::string> found;
    files->List(FileKind::Model, "data\\tree\\", found);
    EXPECT_EQ(found.front(), "data\\tree\\elm.qvm");

    // Written files go under their data path, into the folders that exist whatever their case.
    const std::vector<std::string> shipped = ListTree(install.Path());
    // data/tree already exists in the user folder in lower case, so DATA\TREE goes into it instead
    // of making a second tree. Only preview is new.
    const std::string path = files->MakeUserFilePath("DATA\\TREE\\preview\\preview_elm.bmp");
    EXPECT_EQ(path, user.Path() + "/data/tree/preview/preview_elm.bmp");
    EXPECT_TRUE(Platform::DirectoryExists(user.Path() + "/data/tree/preview"));
    EXPECT_EQ(shipped, ListTree(install.Path()));
    EXPECT_EQ(files->MakeUserFilePath("data\\..\\..\\elsewhere.bmp"), "");
    EXPECT_FALSE(Platform::FileExists(path)) << "only the folders are made";
    EXPECT_EQ(files->MakeUserFolder("data\\deck_fence\\fence_style\\"), user.Path() + "/data/deck_fence/fence_style/");
    EXPECT_TRUE(Platform::DirectoryExists(user.Path() + "/data/deck_fence/fence_style"));

    int64_t userTime = 0, installTime = 0;
    ASSERT_TRUE(files->GetModifiedTime("data\\tree\\elm.qvm", userTime));
    ASSERT_TRUE(files->GetModifiedTime("data\\tree\\oak.qvm", installTime)) << "an archive's time";
    EXPECT_FALSE(files->GetModifiedTime("data\\tree\\yew.qvm", userTime));

    // Without a per-user folder nothing is written.
    DataFileSystem::Options options;
    options.installFolder = install.Path();
    options.userFolder = "";
    files = std::make_unique<DataFileSystem>(options);
    EXPECT_EQ(files->GetSources().size(), 3u);
    EXPECT_EQ(files->MakeUserFilePath("data\\tree\\preview\\preview_elm.bmp"), "");
    EXPECT_NE(Log().find("DataFileSystem::MakeUserPath: no per-user data folder"), std::string::npos);
}

// Two entries whose names differ only in case: the first is the one every lookup finds, so the later
// one is dropped with a warning, and listing shows what opening gives.
TEST_F(DataFileSystemTest, OfEntriesDifferingOnlyInCaseTheFirstStays) {
    WriteArchive(
        install, "data/cased.dat",
        {{"data\\notes\\Pond.txt", "first"}, {"DATA\\NOTES\\POND.TXT", "second"}, {"data\\notes\\other.txt", "other"}});
    // A new object is needed: the one from SetUp was built before cased.dat was written.
    DataFileSystem::Options options;
    options.installFolder = install.Path();
    files = std::make_unique<DataFileSystem>(options);
    EXPECT_EQ(Open("data\\notes\\pond.txt"), "first");
    std::vector<std::string> listed;
    files->List(FileKind::Text, "data\\notes\\", listed);
    EXPECT_EQ(listed.size(), 2u);
    EXPECT_NE(Log().find("the entry DATA/NOTES/POND.TXT is dropped; data/notes/Pond.txt comes first"),
              std::string::npos)
        << Log();
}

TEST_F(DataFileSystemTest, ArchivesUseTheirConfiguredKey) {
    ScratchFolder other;
    other.Write("data/default/default.jpg", "x");
    // The size matters: 256 is 0x100, whose low byte is 0, so the contents are scrambled with the
    // archive's key. With 255 bytes the key would be 0xFF from the size, and the archive's key
    // would play no part in them.
    WriteArchive(other, "data/keyed.dat", {{"data\\a.txt", std::string(256, 'k')}}, 0x11);
    DataFileSystem::Options options;
    options.installFolder = other.Path();
    auto openWith = [&](std::optional<uint8_t> key) {
        options.archiveKey = key;
        DataFileSystem keyed(options);
        return Contents(keyed.Open("data\\a.txt", true).get());
    };
    EXPECT_EQ(openWith(0x11), std::string(256, 'k'));
    EXPECT_EQ(openWith(ArchiveFormat::DefaultKey), "<none>");
    EXPECT_EQ(openWith(std::nullopt), "<none>"); // the built-in key

    // The machine's value stands in for a key not given.
    App::Get().SetSettingsBackend(std::make_unique<MemorySettingsBackend>());
    App::Get().GetSettingsBackend().SetInt(SettingsScope::Machine, MachineProgramKey, "ArchiveKey", 0x11);
    EXPECT_EQ(openWith(std::nullopt), std::string(256, 'k'));
    // 300 does not fit in a byte, so it is ignored with a log line and the built-in key is used,
    // which cannot open this archive.
    App::Get().GetSettingsBackend().SetInt(SettingsScope::Machine, MachineProgramKey, "ArchiveKey", 300);
    EXPECT_EQ(openWith(std::nullopt), "<none>");
    EXPECT_NE(
        Log().find("DataFileSystem::ArchiveKey: ignoring ArchiveKey 300: the archive key is a byte from 1 to 255"),
        std::string::npos);
    App::Get().SetSettingsBackend(nullptr);
}

TEST_F(DataFileSystemTest, TheMachinesInstallFolderServesAProgramStartedElsewhere) {
    ScratchFolder elsewhere;
    // Building a DataFileSystem from the machine's setting changes the current directory of the
    // whole process, which TearDown does not restore.
    std::string before = Platform::GetCurrentDirectory();
    ASSERT_TRUE(Platform::ChangeDirectory(elsewhere.Path()));
    App::Get().SetSettingsBackend(std::make_unique<MemorySettingsBackend>());
    {
        DataFileSystem withoutSetting;
        EXPECT_EQ(InstallFolder(), CurrentDirectory());
        EXPECT_EQ(Contents(withoutSetting.Open("data\\tree\\elm.qvm", true).get()), "<none>");
    }
    App::Get().GetSettingsBackend().SetString(SettingsScope::Machine, MachineProgramKey, "Directory", install.Path());
    {
        // With the setting, building moves the process into the install folder; InstallFolder()
        // gives the same place in the program's spelling, ending in a backslash.
        DataFileSystem installed;
        EXPECT_EQ(Platform::GetCurrentDirectory(), install.Path());
        EXPECT_EQ(InstallFolder(), ToProgramPath(install.Path()) + "\\");
        EXPECT_EQ(Contents(installed.Open("data\\tree\\elm.qvm", true).get()), "elm");
    }
    App::Get().SetSettingsBackend(nullptr);
    ASSERT_TRUE(Platform::ChangeDirectory(before));
}

TEST(ArchiveSource, ScramblesWithTheSizesLowByteOrTheDefaultKey) {
    std::string bytes, error;
    ASSERT_TRUE(BuildArchive({{"a", std::string(0x1234, 'A')}, {"b", std::string(0x100, 'B')}}, 0x5C, bytes, error));
    // The contents start after the 12-byte header and two records. A record is 16 fixed bytes, the
    // name and one more byte, 18 for a one-letter name, so the contents start at 12 + 2 * 18 = 48.
    // Entry a has 0x1234 bytes and is scrambled with 0x34; b has 0x100, low byte 0, and falls back
    // to 0x5C.
    size_t directory = 12 + 2 * (16 + 2);
    EXPECT_EQ(uint8_t(bytes[directory]), uint8_t('A' ^ 0x34));
    EXPECT_EQ(uint8_t(bytes[directory + 0x1234]), uint8_t('B' ^ 0x5C));
    EXPECT_EQ(uint8_t(bytes[12 + 16]), uint8_t('a' ^ 0x34)); // the first name
    EXPECT_EQ(bytes[12 + 4], 0);                             // the flag byte is plain
}

// Damage done to a sound archive of two entries, and what each must give: nothing read.
struct Damage {
    // Also gives the test its name, so it must be unique in the table.
    const char* what;
    const char* reason; // the end of the log line
    size_t at;          // byte to overwrite
    std::string with;
    size_t cutTo = 0; // or the length to cut the archive to
};

class ArchiveDamage : public ::testing::TestWithParam<Damage> {};

// A refused archive must leave nothing behind. With the contents cut, entry a is still whole, yet
// it may not be found, since one bad entry rejects the entire archive.
TEST_P(ArchiveDamage, IsRefusedWithAReasonAndNeverReadOutOfBounds) {
    std::string bytes, error;
    ASSERT_TRUE(
        BuildArchive({{"data\\a.txt", "alpha"}, {"data\\b.txt", "beta"}}, ArchiveFormat::DefaultKey, bytes, error));
    const Damage& damage = GetParam();
    if (damage.cutTo) {
        bytes.resize(damage.cutTo);
    } else {
        bytes.replace(damage.at, damage.with.size(), damage.with);
    }
    ScratchFolder folder;
    folder.Write("bad.dat", bytes);
    std::string logPath = folder.Path() + "/log.txt";
    ASSERT_TRUE(App::Get().OpenLog(logPath.c_str()));
    ArchiveSource source;
    EXPECT_FALSE(source.Load(folder.Path() + "/bad.dat"));
    EXPECT_TRUE(source.GetEntries().empty());
    EXPECT_FALSE(source.Exists("data\\a.txt"));
    LogFile::Get().Close();
    std::string log = ReadWholeFile(logPath);
    EXPECT_NE(log.find("ArchiveSource::Load: ignoring data archive"), std::string::npos);
    // The line end in the search pins the reason to the end of the line.
    EXPECT_NE(log.find(std::string(damage.reason) + "\r\n"), std::string::npos) << log;
}

// Copies the bytes as they lie in memory, so the result is little-endian only on a little-endian
// host.
std::string Le32(uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

// Scrambled fields are written already scrambled with the key of entry a (size 5).
std::string Scrambled32(uint32_t value) {
    std::string text = Le32(value);
    for (char& c : text) {
        c = char(c ^ 5);
    }
    return text;
}

// The intact archive is 75 bytes: 12 of header, two records of 27 (16, a name of 10 and 1) and 5 +
// 4 of contents. Cutting to 7 breaks the header, cutting to 40 leaves 28 bytes for 54 of records,
// and cutting to 12 + 54 + 8 = 74 loses the last byte of entry b. The size field at 12 + 5 is
// stored plain, and 0x00FFFF05 keeps 5 as its low byte: the key stays the same, so the size alone
// is at fault.
INSTANTIATE_TEST_SUITE_P(
    Archive, ArchiveDamage,
    ::testing::Values(
        Damage{"magic", "not a data archive of this version", 0, "XXXX"},
        Damage{"version 101", "not a data archive of this version", 4, Le32(101)},
        Damage{"negative count", "its entry count does not fit in the file", 8, Le32(0x80000000u)},
        Damage{"huge count", "its entry count does not fit in the file", 8, Le32(0x7FFFFFFF)},
        Damage{"record magic", "an entry record is damaged", 12, "\x24\x24\x24\x25"},
        Damage{"name past the end", "an entry name does not fit in the file", 12 + 14, std::string("\xFA\xFF", 2)},
        Damage{"contents past the end", "an entry lies beyond the end of the file", 12 + 9, Scrambled32(0xFFFFFFF0u)},
        Damage{"size past the end", "an entry lies beyond the end of the file", 12 + 5, Le32(0x00FFFF05u)},
        Damage{"cut header", "not a data archive of this version", 0, "", 7},
        Damage{"cut directory", "its entry count does not fit in the file", 0, "", 40},
        Damage{"cut contents", "an entry lies beyond the end of the file", 0, "", 12 + 2 * 27 + 8}),
    [](const ::testing::TestParamInfo<Damage>& param) {
        // Test names may hold only letters, digits and underscores, so "version 101" becomes
        // version_101. isalnum needs the cast because a negative char is undefined for it.
        std::string name = param.param.what;
        for (char& c : name) {
            c = isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

TEST(ArchiveSource, RoundTripsAFolderThroughThePacker) {
    ScratchFolder install;
    // 70000 bytes do not fit in a 16-bit size, and the pattern moves on by one every 256 bytes
    // (byte 0 is 0, byte 256 is 1), so a block that is misplaced or repeated shows.
    std::string big(70000, '\0');
    for (size_t i = 0; i < big.size(); ++i) {
        big[i] = char(i * 7 + i / 256);
    }
    install.Write("data/tree/Oak.qvm", big);
    install.Write("data/tree/bark/bark.jpg", "bark");
    install.Write("data/tree/empty.txt", "");
    install.Write("data/tree/lines.txt", "a\r\nb\r\n");
    std::string error;
    ASSERT_TRUE(
        PackFolder(install.Path(), "data\\tree", install.Path() + "/data/tree.dat", ArchiveFormat::DefaultKey, error))
        << error;
    ArchiveSource source;
    ASSERT_TRUE(source.Load(install.Path() + "/data/tree.dat"));
    ASSERT_EQ(source.GetEntries().size(), 4u);
    // In plain byte order the capital O of Oak.qvm would come first.
    EXPECT_EQ(source.GetEntries()[0].name, "data\\tree\\bark\\bark.jpg"); // sorted without regard to case
    EXPECT_EQ(Contents(source.Open("data\\TREE\\oak.qvm", true).get()), big);
    EXPECT_EQ(Contents(source.Open("data\\tree\\empty.txt", true).get()), "");
    EXPECT_EQ(Contents(source.Open("data\\tree\\lines.txt", true).get()), "a\r\nb\r\n");
    EXPECT_EQ(Contents(source.Open("data\\tree\\bark\\bark.jpg", false).get()), "bark");
}

TEST(ArchivePacker, PacksTheDataFolderFromTheCommandLine) {
    ScratchFolder install;
    install.Write("data/default/default.jpg", "img");
    install.Write("data/shader/model.fx", "fx");
    install.Write("data/readme.txt", "loose");
    install.Write("data/old.dat", "not packed again");
    std::string pack = BuildPath("content/qm_pack");
    std::string out = install.Path() + "/packed/data";
    // Each folder under data becomes an archive of its own name, and loose files go into data.dat.
    // The quotes keep the shell from splitting the paths.
    ASSERT_EQ(std::system((pack + " --key 0x21 --data '" + install.Path() + "' '" + out + "'").c_str()), 0);
    // Key 0, which would scramble nothing, is refused. The archives of the first run are read
    // after this, so the refused run must leave them whole.
    EXPECT_NE(std::system((pack + " --key 0 --data '" + install.Path() + "' '" + out + "' 2>/dev/null").c_str()), 0);

    // The packed tree alone, with the same key, serves every file.
    ScratchFolder packed;
    for (const char* name : {"default.dat", "shader.dat", "data.dat"}) {
        packed.Write(std::string("data/") + name, ReadWholeFile(out + "/" + name));
    }
    DataFileSystem::Options options;
    options.installFolder = packed.Path();
    options.archiveKey = 0x21;
    // No fixture restores the install folder here, so the test does it, after the data file system
    // is gone.
    std::string saved = InstallFolder();
    {
        DataFileSystem files(options);
        EXPECT_EQ(Contents(files.Open("data\\default\\default.jpg", true).get()), "img");
        EXPECT_EQ(Contents(files.Open("data\\shader\\model.fx", true).get()), "fx");
        EXPECT_EQ(Contents(files.Open("data\\readme.txt", true).get()), "loose");
        EXPECT_FALSE(files.Exists("data\\old.dat"));
    }
    SetInstallFolder(saved);
}

} // namespace
