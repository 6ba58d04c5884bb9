// Reading the version note of a program file.
#include "platform/system/VersionInfo.h"

#include "platform/system/FileSystem.h"

#include <cstring>
#include <unistd.h>

namespace Platform {

namespace {

// Copies a zero-padded text field; a field without a terminator is cut at its end.
template <size_t N> void CopyField(char (&out)[N], const char (&field)[N]) {
    size_t n = 0;
    // Testing n + 1 before the read keeps the last place of out for the terminator and never reads
    // past the field.
    while (n + 1 < N && field[n] != '\0') {
        out[n] = field[n];
        ++n;
    }
    out[n] = '\0';
}

// Returns true for a note of another kind or one that does not parse, and false once a version
// note has filled the fields that context points to.
bool VisitVersionNote(void* context, const char* name, size_t nameSize, uint32_t type, const uint8_t* desc,
                      size_t descSize) {
    // The owner's size is counted without its terminator, and sizes are compared first so that
    // memcmp stays within both names.
    if (type != VersionNoteType || nameSize != sizeof(VersionNoteOwner) - 1 ||
        std::memcmp(name, VersionNoteOwner, nameSize) != 0) {
        return true;
    }
    return !ParseVersionNote(desc, descSize, *static_cast<VersionFields*>(context));
}

} // namespace

// Clears out before any check, so a failure leaves default fields rather than those of an earlier
// call. A description longer than the structure is accepted and its extra bytes are ignored.
bool ParseVersionNote(const uint8_t* desc, size_t size, VersionFields& out) {
    out = VersionFields();
    VersionNoteData data;
    if (desc == nullptr || size < sizeof data) {
        return false;
    }
    // Copied rather than cast, since desc may not be aligned for the structure.
    std::memcpy(&data, desc, sizeof data);
    if (data.layout != VersionNoteLayout) {
        return false;
    }
    std::memcpy(out.fileVersion, data.fileVersion, sizeof out.fileVersion);
    std::memcpy(out.productVersion, data.productVersion, sizeof out.productVersion);
    out.iconId = data.iconId;
    CopyField(out.company, data.company);
    CopyField(out.product, data.product);
    CopyField(out.description, data.description);
    out.present = true;
    return true;
}

bool ReadVersionFields(ElfSource& source, ElfLayout layout, VersionFields& out) {
    out = VersionFields();
    ForEachElfNote(source, layout, VisitVersionNote, &out);
    // The result comes from present, which ParseVersionNote sets only after every field is filled.
    return out.present;
}

// Reports no failure itself: when the file cannot be opened or holds no usable note, the fields
// keep their defaults.
VersionInfo::VersionInfo(std::string_view path) : fileName(path) {
    // Only regular files: opening a FIFO or a device would wait or read something else.
    const int fd = OpenRegularFile(fileName);
    if (fd < 0) {
        return;
    }
    ElfFileSource source(fd);
    ReadVersionFields(source, ElfLayout::File, fields);
    // The source reads through this descriptor, so it is closed only after the fields have been
    // copied out.
    close(fd);
}

std::array<uint16_t, 4> VersionInfo::GetFileVersion() const {
    return {fields.fileVersion[0], fields.fileVersion[1], fields.fileVersion[2], fields.fileVersion[3]};
}

std::array<uint16_t, 4> VersionInfo::GetProductVersion() const {
    return {fields.productVersion[0], fields.productVersion[1], fields.productVersion[2], fields.productVersion[3]};
}

} // namespace Platform
