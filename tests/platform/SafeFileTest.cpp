// Files replaced through a new file and rename, and the private scratch folder.
#include "platform/system/SafeFile.h"
#include "platform/system/SettingsStore.h"
#include "support/Files.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

TEST(SafeFile, ReplacesTheFileAndKeepsItsPermissions) {
    const ScratchFolder scratch;
    const std::string path = scratch.File("replaced.txt");
    std::ofstream(path) << "old";
    chmod(path.c_str(), 0640);
    std::string reason;
    ASSERT_TRUE(Platform::ReplaceFile(path, "new text", 8, &reason)) << reason;
    EXPECT_EQ(ReadWholeFile(path), "new text");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    // A folder that does not exist: nothing is made, and the reason is given.
    EXPECT_FALSE(Platform::ReplaceFile(scratch.File("no-such-folder/file.txt"), "x", 1, &reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_FALSE(std::filesystem::exists(scratch.File("no-such-folder")));
}

TEST(SafeFile, PrivateFolderIsTheUsersAlone) {
    const std::string& folder = Platform::PrivateTempFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(&Platform::PrivateTempFolder(), &folder); // one per run
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, getuid());
}

// A file marked read-only is not replaced, whoever runs the program.
TEST(SafeFile, LeavesAReadOnlyFileAsItIs) {
    const ScratchFolder scratch;
    const std::string path = scratch.File("kept.qmd");
    std::ofstream(path) << "old";
    chmod(path.c_str(), 0444);
    std::string reason;
    EXPECT_FALSE(Platform::ReplaceFile(path, "new", 3, &reason));
    EXPECT_NE(reason.find("read-only"), std::string::npos) << reason;
    EXPECT_EQ(ReadWholeFile(path), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.Path()), {}), 1);
}

// A save through a link replaces the file the link names, atomically, and the link stays a link.
TEST(SafeFile, WritesThroughALinkAndKeepsIt) {
    const ScratchFolder scratch;
    std::filesystem::create_directories(scratch.File("real"));
    const std::string target = scratch.File("real/garden.qmd");
    const std::string link = scratch.File("garden.qmd");
    std::ofstream(target) << "old";
    std::filesystem::create_symlink("real/garden.qmd", link);
    ASSERT_TRUE(Platform::ReplaceFile(link, "new", 3));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadWholeFile(target), "new");
    // A link to a file not there yet makes that file.
    const std::string dangling = scratch.File("later.qmd");
    std::filesystem::create_symlink("real/later.qmd", dangling);
    ASSERT_TRUE(Platform::ReplaceFile(dangling, "made", 4));
    EXPECT_TRUE(std::filesystem::is_symlink(dangling));
    EXPECT_EQ(ReadWholeFile(scratch.File("real/later.qmd")), "made");
}

// A file the program names itself takes the place of a link put at its path, and the file the link names
// stays as it was; its permissions are those its kind asks for, over those of a file it replaces.
TEST(SafeFile, TheProgramsOwnFileTakesALinksPlaceWithItsOwnPermissions) {
    const ScratchFolder scratch;
    const std::string victim = scratch.File("victim.txt");
    std::ofstream(victim) << "keep me";
    chmod(victim.c_str(), 0644);
    const Platform::ReplaceOptions own{.followLinks = false, .mode = std::nullopt};
    const Platform::ReplaceOptions privateOwn{.followLinks = false, .mode = 0600};
    struct Case {
        const char* name;
        bool link;     // a link to the victim stands at the path
        bool existing; // a file of 0644 stands there
        Platform::ReplaceOptions options;
        mode_t mode;
    };
    const mode_t mask = Platform::CurrentUmask();
    const Case cases[] = {
        {"linked.png", true, false, own, mode_t(0666 & ~mask)},
        {"linked.zip", true, false, privateOwn, 0600},
        {"existing.zip", false, true, privateOwn, 0600},
        {"new.zip", false, false, privateOwn, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch.File(c.name);
        if (c.link) {
            std::filesystem::create_symlink(victim, path);
        } else if (c.existing) {
            std::ofstream(path) << "old";
            chmod(path.c_str(), 0644);
        }
        std::string error;
        ASSERT_TRUE(Platform::ReplaceFile(path, "new", 3, c.options, &error)) << error;
        EXPECT_FALSE(std::filesystem::is_symlink(path));
        EXPECT_EQ(ReadWholeFile(path), "new");
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, c.mode);
    }
    EXPECT_EQ(ReadWholeFile(victim), "keep me");
    struct stat info {};
    ASSERT_EQ(stat(victim.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

namespace {

// The files a user keeps beside a garden, named as people name copies and as other programs name theirs.
const char* const s_usersNames[] = {"%s.Backup", "%s.BACKUP", "%s.OLD001", "%s.2024v1",
                                    "%s.v2copy", "%s.bak",    "%s~",       ".%s.swp"};

std::string NamedFor(const char* pattern, const std::string& leaf) {
    std::string name = pattern;
    return name.replace(name.find("%s"), 2, leaf);
}

void MakeOld(const std::string& path) {
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
}

// What a save killed before its rename left: the new file, complete, under its temporary name.
std::string LeaveKilledSave(const std::string& beside) {
    std::string temporary;
    const int fd = Platform::CreateTemporaryBeside(beside, temporary);
    EXPECT_GE(fd, 0) << beside;
    EXPECT_EQ(write(fd, "part", 4), 4);
    close(fd);
    return temporary;
}

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// Beside every kind of file the program writes (a document, a file of the program's own in its place, a
// private one such as the crash archive, the settings store), the user's files stay through any number of
// saves, however old and whatever their names look like. What a killed save left goes with the next save
// once it is old; a fresh one, which may be another running save's, stays.
TEST(SafeFile, SavesRemoveOnlyWhatKilledSavesLeft) {
    const ScratchFolder scratch;
    struct Writer {
        const char* name;
        std::function<bool(const std::string& path)> save;
    };
    const Writer writers[] = {
        {"garden.qmd", [](const std::string& path) { return Platform::ReplaceFile(path, "new", 3); }},
        {"shot.png",
         [](const std::string& path) {
             return Platform::ReplaceFile(path, "new", 3, {.followLinks = false, .mode = std::nullopt});
         }},
        {"Quillmere.zip",
         [](const std::string& path) {
             return Platform::ReplaceFile(path, "new", 3, {.followLinks = false, .mode = 0600});
         }},
        {"user.settings",
         [](const std::string& path) {
             Platform::SetSettingsStorePath(Platform::SettingsScope::User, path);
             auto key = Platform::SettingsKey::Create(Platform::SettingsScope::User, "Software\\Tessaly\\Quillmere");
             const bool saved = key != nullptr && key->SetInteger("Metric", 1);
             Platform::SetSettingsStorePath(Platform::SettingsScope::User, {});
             return saved;
         }},
    };
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.name);
        const std::string folder = scratch.File(std::string("beside-") + writer.name);
        std::filesystem::create_directories(folder);
        const std::string path = folder + "/" + writer.name;
        std::vector<std::string> kept{writer.name};
        for (const char* pattern : s_usersNames) {
            kept.push_back(NamedFor(pattern, writer.name));
            WriteWholeFile(folder + "/" + kept.back(), "the user's own");
            MakeOld(folder + "/" + kept.back());
        }
        const std::string killed = LeaveKilledSave(path);
        MakeOld(killed);
        const std::string running = LeaveKilledSave(path);
        kept.push_back(std::filesystem::path(running).filename().string());
        std::sort(kept.begin(), kept.end());
        for (int save = 0; save < 3; ++save) {
            ASSERT_TRUE(writer.save(path));
        }
        EXPECT_EQ(NamesIn(folder), kept);
        for (const char* pattern : s_usersNames) {
            EXPECT_EQ(ReadWholeFile(folder + "/" + NamedFor(pattern, writer.name)), "the user's own") << pattern;
        }
    }
}

// The new file of a save is hidden and of the program's own form, also beside a name as long as the
// folder takes, and nothing of it is left once the save is done.
TEST(SafeFile, TheNewFileOfASaveHasAHiddenNameOfItsOwn) {
    const ScratchFolder scratch;
    static std::vector<std::string> s_seen;
    s_seen.clear();
    Platform::SetReplaceFileWriteForTesting([](int fd, const void* data, size_t size) {
        char name[4096];
        const ssize_t length = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), name, sizeof name - 1);
        s_seen.push_back(length > 0 ? std::filesystem::path(std::string(name, size_t(length))).filename().string()
                                    : std::string());
        return write(fd, data, size);
    });
    const std::string longest(255, 'g');
    for (const std::string& leaf : {std::string("garden.qmd"), longest}) {
        ASSERT_TRUE(Platform::ReplaceFile(scratch.File(leaf), "new", 3)) << leaf.size();
        EXPECT_EQ(ReadWholeFile(scratch.File(leaf)), "new");
    }
    Platform::SetReplaceFileWriteForTesting(nullptr);
    ASSERT_EQ(s_seen.size(), 2u);
    EXPECT_TRUE(s_seen[0].starts_with(".garden.qmd.quillmere-new-")) << s_seen[0];
    EXPECT_EQ(s_seen[0].size(), std::string(".garden.qmd.quillmere-new-").size() + 6);
    EXPECT_EQ(s_seen[1].size(), 255u);
    EXPECT_TRUE(s_seen[1].starts_with(".ggg")) << s_seen[1];
    EXPECT_EQ(NamesIn(scratch.Path()), (std::vector<std::string>{"garden.qmd", longest}));
}

// Reading the file-creation mask leaves it as it is: files that other threads make meanwhile never get
// more permissions than the mask allows, and no reader ever sees an empty mask.
TEST(SafeFile, ReadingTheUmaskNeverChangesIt) {
    const ScratchFolder scratch;
    const mode_t saved = umask(022);
    std::atomic<bool> writing{true};
    std::atomic<int> wrongReads{0};
    auto read = [&] {
        while (writing.load()) {
            if (Platform::CurrentUmask() != 022) {
                wrongReads.fetch_add(1);
            }
        }
    };
    std::thread first(read);
    std::thread second(read);
    int wrongModes = 0;
    for (int i = 0; i < 10000; ++i) {
        const std::string path = scratch.File("made-" + std::to_string(i));
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        struct stat info {};
        if (fd < 0 || fstat(fd, &info) != 0 || (info.st_mode & 0777) != 0644) {
            ++wrongModes;
        }
        if (fd >= 0) {
            close(fd);
        }
    }
    writing.store(false);
    first.join();
    second.join();
    umask(saved);
    EXPECT_EQ(wrongModes, 0);
    EXPECT_EQ(wrongReads.load(), 0);
}
