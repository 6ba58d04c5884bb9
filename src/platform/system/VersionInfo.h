// Version information of our programs. ELF has no version resource, so each program carries one note,
// made from the one version the build gives: the company, product and file description, the four-part
// file and product versions and the resource id of the program's icon. VersionInfo reads that note from
// a program file on disk (the crash reporter names the program that failed by it); the crash capture
// reads it from the images mapped into the failing process. A file without the note gives zeros and
// empty texts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/system/ElfNotes.h"
#include "platform/system/Version.h"

namespace Platform {

// The note's owner name and type.
inline constexpr char VersionNoteOwner[] = "Tessaly";
constexpr uint32_t VersionNoteType = 1;
constexpr uint32_t VersionNoteLayout = 1;

// The note's description as the program stores it: fixed fields, texts zero-padded.
struct VersionNoteData {
    uint32_t layout = VersionNoteLayout;
    uint16_t fileVersion[4] = {};
    uint16_t productVersion[4] = {};
    int32_t iconId = 0;
    char company[64] = {};
    char product[64] = {};
    char description[128] = {};
};
static_assert(sizeof(VersionNoteData) == 280);

// A whole note as it lies in the note section: the ELF note header, the owner name and the description.
struct VersionNoteRecord {
    uint32_t nameSize = sizeof(VersionNoteOwner);
    uint32_t descSize = sizeof(VersionNoteData);
    uint32_t type = VersionNoteType;
    char name[8] = {};
    VersionNoteData data;
};
static_assert(sizeof(VersionNoteOwner) == 8 && sizeof(VersionNoteRecord) == 300);

// The fields of a note, as read back; texts always terminated.
struct VersionFields {
    uint16_t fileVersion[4] = {};
    uint16_t productVersion[4] = {};
    int32_t iconId = 0;
    char company[64] = {};
    char product[64] = {};
    char description[128] = {};
    bool present = false;
};

// The fields of one note description; false (fields cleared) when it is not a note of our layout.
bool ParseVersionNote(const uint8_t* desc, size_t size, VersionFields& out);
// The version note of an image; false (fields cleared) when it has none. Signal-safe.
bool ReadVersionFields(ElfSource& source, ElfLayout layout, VersionFields& out);

// The build's version ("1.2.3", "1.2.3.4") as four parts, missing parts 0. Evaluated by the compiler.
constexpr std::array<uint16_t, 4> ParseVersionText(std::string_view text) {
    std::array<uint16_t, 4> parts{};
    size_t part = 0;
    for (char c : text) {
        if (c == '.') {
            if (++part == parts.size()) {
                break;
            }
        } else if (c >= '0' && c <= '9') {
            parts[part] = uint16_t(parts[part] * 10 + (c - '0'));
        } else {
            break;
        }
    }
    return parts;
}

// The note of one of our programs, with the build's version and the company and product they share.
constexpr VersionNoteRecord MakeVersionNote(std::string_view description, int32_t iconId) {
    constexpr std::string_view company = "Tessaly, Inc.";
    constexpr std::string_view product = "Tessaly Quillmere";
    VersionNoteRecord record;
    for (size_t i = 0; i < sizeof(VersionNoteOwner); ++i) {
        record.name[i] = VersionNoteOwner[i];
    }
    const std::array<uint16_t, 4> version = ParseVersionText(ProgramVersion());
    for (size_t i = 0; i < 4; ++i) {
        record.data.fileVersion[i] = version[i];
        record.data.productVersion[i] = version[i];
    }
    record.data.iconId = iconId;
    for (size_t i = 0; i < company.size() && i + 1 < sizeof record.data.company; ++i) {
        record.data.company[i] = company[i];
    }
    for (size_t i = 0; i < product.size() && i + 1 < sizeof record.data.product; ++i) {
        record.data.product[i] = product[i];
    }
    for (size_t i = 0; i < description.size() && i + 1 < sizeof record.data.description; ++i) {
        record.data.description[i] = description[i];
    }
    return record;
}

// Puts the version note into the program that expands it (once, at namespace scope of its main file). The
// linker gathers it into a note segment, which the loader maps with the program's other read-only data.
#define QM_VERSION_NOTE(description, iconId)                                                                           \
    [[gnu::used, gnu::section(".note.tessaly.version"),                                                                \
      gnu::aligned(4)]] static constexpr ::Platform::VersionNoteRecord qmVersionNote =                                 \
        ::Platform::MakeVersionNote(description, iconId)

class VersionInfo {
public:
    // Reads the note of the file; a missing, unreadable or foreign file leaves zeros and empty texts.
    explicit VersionInfo(std::string_view path);

    const std::string& GetFileName() const { return fileName; }
    bool IsPresent() const { return fields.present; }
    // Major, minor, build and revision.
    std::array<uint16_t, 4> GetFileVersion() const;
    std::array<uint16_t, 4> GetProductVersion() const;
    std::string GetCompanyName() const { return fields.company; }
    std::string GetProductName() const { return fields.product; }
    std::string GetFileDescription() const { return fields.description; }
    // The resource id of the program's icon; 0 for none.
    int32_t GetIconId() const { return fields.iconId; }

private:
    std::string fileName;
    VersionFields fields;
};

} // namespace Platform
