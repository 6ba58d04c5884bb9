// Version notes: the one this test program carries, files without one (the C library), and damaged or
// truncated copies, which give zeros and empty texts rather than a fault.
#include "platform/system/VersionInfo.h"

#include "support/CrashChild.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <filesystem>
#include <fstream>
#include <link.h>
#include <sys/auxv.h>

QM_VERSION_NOTE("Platform tests", 4242);

namespace {

using Platform::VersionInfo;

std::string SelfPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

// The path of the C library this program runs with.
std::string LibcPath() {
    std::string path;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (std::string(info->dlpi_name).find("/libc.so") != std::string::npos) {
                *static_cast<std::string*>(out) = info->dlpi_name;
                return 1;
            }
            return 0;
        },
        &path);
    return path;
}

TEST(VersionInfo, ReadsTheNoteOfAProgram) {
    const VersionInfo info(SelfPath());
    ASSERT_TRUE(info.IsPresent());
    EXPECT_EQ(info.GetCompanyName(), "Tessaly, Inc.");
    EXPECT_EQ(info.GetProductName(), "Tessaly Quillmere");
    EXPECT_EQ(info.GetFileDescription(), "Platform tests");
    EXPECT_EQ(info.GetIconId(), 4242);
    const auto version = Platform::ParseVersionText(Platform::ProgramVersion());
    EXPECT_EQ(info.GetFileVersion(), version);
    EXPECT_EQ(info.GetProductVersion(), version);
    EXPECT_EQ(Platform::ParseVersionText("1.20.300.4"), (std::array<uint16_t, 4>{1, 20, 300, 4}));
    EXPECT_EQ(Platform::ParseVersionText("2.5"), (std::array<uint16_t, 4>{2, 5, 0, 0}));

    // The same note, read from the image the loader mapped.
    Platform::ElfProcessSource self(uint64_t(getauxval(AT_PHDR)) - sizeof(Elf64_Ehdr));
    Platform::VersionFields fields;
    ASSERT_TRUE(Platform::ReadVersionFields(self, Platform::ElfLayout::Memory, fields));
    EXPECT_STREQ(fields.description, "Platform tests");
    uint8_t buildId[64];
    EXPECT_GE(Platform::ReadElfBuildId(self, Platform::ElfLayout::Memory, buildId, sizeof buildId), 8u);
}

TEST(VersionInfo, FilesWithoutANoteGiveZerosAndEmptyTexts) {
    for (const std::string& path : {LibcPath(), std::string("/no/such/file"), std::string("/proc/self/status"),
                                    std::string("/dev/null"), std::string("/")}) {
        SCOPED_TRACE(path);
        const VersionInfo info(path);
        EXPECT_FALSE(info.IsPresent());
        EXPECT_EQ(info.GetFileDescription(), "");
        EXPECT_EQ(info.GetCompanyName(), "");
        EXPECT_EQ(info.GetIconId(), 0);
        EXPECT_EQ(info.GetFileVersion(), (std::array<uint16_t, 4>{}));
    }
}

TEST(VersionInfo, TruncatedAndDamagedCopiesAreRefusedQuietly) {
    ScratchFolder scratch;
    // The headers and notes lie at the start of the file; the rest plays no part.
    std::string whole(64 * 1024, '\0');
    std::ifstream(SelfPath(), std::ios::binary).read(whole.data(), std::streamsize(whole.size()));
    const size_t note = whole.find(std::string(Platform::VersionNoteOwner, sizeof Platform::VersionNoteOwner));
    ASSERT_NE(note, std::string::npos);
    whole.resize(note + 4096);
    const std::string copy = scratch.Path() + "/copy";
    // Cut inside the headers, before the note, inside it and just after it: only the whole note counts.
    for (size_t size : {size_t(0), size_t(4), size_t(63), size_t(64), size_t(200), note - 12, note + 100,
                        note + sizeof(Platform::VersionNoteData) + 7}) {
        WriteWholeFile(copy, std::string_view(whole).substr(0, size));
        EXPECT_FALSE(VersionInfo(copy).IsPresent()) << size;
    }
    WriteWholeFile(copy, std::string_view(whole).substr(0, note + 8 + sizeof(Platform::VersionNoteData)));
    EXPECT_TRUE(VersionInfo(copy).IsPresent());

    // A description size beyond the segment, and texts without their terminator.
    std::string damaged = whole;
    const uint32_t huge = 0xFFFFFFF0;
    damaged.replace(note - 12 + 4, 4, reinterpret_cast<const char*>(&huge), 4);
    WriteWholeFile(copy, damaged);
    EXPECT_FALSE(VersionInfo(copy).IsPresent());
    damaged = whole;
    const size_t company = note + 8 + offsetof(Platform::VersionNoteData, company);
    damaged.replace(company, 64 + 64 + 128, std::string(64 + 64 + 128, 'x'));
    WriteWholeFile(copy, damaged);
    const VersionInfo unterminated(copy);
    ASSERT_TRUE(unterminated.IsPresent());
    EXPECT_EQ(unterminated.GetCompanyName(), std::string(63, 'x'));
    EXPECT_EQ(unterminated.GetFileDescription(), std::string(127, 'x'));
}

} // namespace
