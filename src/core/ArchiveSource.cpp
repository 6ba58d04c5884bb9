/*
 * Reads an archive's directory into a sorted list and hands out single entries as unscrambled
 * streams in memory. Load fills the list, and Open, Exists and GetModifiedTime search it through
 * Find, which depends on the order Load leaves. Contents stay on disk until Open reads them
 * through the one shared file, moving its position, so calls to Open on one source must not
 * overlap. After a failed Load the list is empty and nothing is found.
 */
#include "core/ArchiveSource.h"

#include <algorithm>
#include <cstring>

#include "core/App.h"
#include "core/MemoryStream.h"
#include "core/TextFormat.h"
#include "platform/system/FileSystem.h"

namespace {

bool NameLess(const ArchiveSource::Entry& a, const ArchiveSource::Entry& b) {
    return CompareNoCase(a.name, b.name) < 0;
}

// The smallest record: its head and a name of one byte (the terminating zero alone).
constexpr uint64_t SmallestRecord = sizeof(ArchiveFormat::EntryHead) + 1;

// Drops the CR of every CR LF pair in place; returns the new length.
uint32_t DropCarriageReturns(uint8_t* bytes, uint32_t size) {
    // A CR goes only when an LF follows directly, so a lone CR stays and CR CR LF becomes CR LF.
    // Since out never passes i, no byte is overwritten before it is read.
    uint32_t out = 0;
    for (uint32_t i = 0; i < size; ++i) {
        if (bytes[i] == '\r' && i + 1 < size && bytes[i + 1] == '\n') {
            continue;
        }
        bytes[out++] = bytes[i];
    }
    return out;
}

} // namespace

ArchiveSource::ArchiveSource(uint8_t key) : defaultKey(key) {}

// Clears the entries gathered so far, so a directory that fails halfway is not served in part. It
// returns false so that Load can return its result directly.
bool ArchiveSource::Refuse(const char* reason) {
    App::Get().Log("ArchiveSource::Load: ignoring data archive %s: %s", path.c_str(), reason);
    entries.clear();
    return false;
}

bool ArchiveSource::Load(const std::string& archivePath) {
    using namespace ArchiveFormat;
    // Set before anything can fail, because Refuse names the path in its log line.
    path = archivePath;
    entries.clear();
    if (!file.Open(path.c_str(), "rb")) {
        return Refuse("it does not open");
    }
    const uint64_t fileSize = file.Size();
    Header header{};
    if (file.Read(&header, sizeof header) != sizeof header || header.magic != Magic || header.version != Version) {
        return Refuse("not a data archive of this version");
    }
    // The full header was read, so the subtraction cannot wrap. With 17 bytes as the smallest
    // record, a file of 112 bytes leaves 100: a count of 5 (85) passes, 6 (102) is refused. This
    // also bounds the reserve below.
    if (header.count < 0 || uint64_t(header.count) * SmallestRecord > fileSize - sizeof header) {
        return Refuse("its entry count does not fit in the file");
    }
    entries.reserve(size_t(header.count));
    uint64_t directoryEnd = sizeof header;
    std::vector<char> name;
    for (int32_t i = 0; i < header.count; ++i) {
        EntryHead head{};
        if (file.Read(&head, sizeof head) != sizeof head) {
            return Refuse("an entry record is cut short");
        }
        // A size of 0x1234 gives the key 0x34; 0x1200 gives the default key.
        uint8_t key = KeyOf(head.size, defaultKey);
        Scramble(reinterpret_cast<uint8_t*>(&head) + ScrambledFrom, sizeof head - ScrambledFrom, key);
        if (head.magic != EntryMagic) {
            return Refuse("an entry record is damaged");
        }
        // nameLength has a meaning only after the unscrambling above. The running end is checked
        // before the name is read.
        directoryEnd += sizeof head + head.nameLength;
        if (head.nameLength == 0 || directoryEnd > fileSize) {
            return Refuse("an entry name does not fit in the file");
        }
        name.resize(head.nameLength);
        if (file.Read(name.data(), head.nameLength) != head.nameLength) {
            return Refuse("an entry name is cut short");
        }
        Scramble(name.data(), head.nameLength, key);
        // Added in 64 bits: offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32 bits and
        // pass.
        if (uint64_t(head.offset) + head.size > fileSize) {
            return Refuse("an entry lies beyond the end of the file");
        }
        Entry entry;
        // strnlen stops at the buffer's end, so a name stored without its terminating zero is not
        // read past.
        entry.name = MakeRelativePath(std::string_view(name.data(), strnlen(name.data(), name.size())));
        entry.offset = head.offset;
        entry.size = head.size;
        entry.type = head.type;
        entry.flag = head.flag != 0;
        entries.push_back(std::move(entry));
    }
    // The sort must be stable: equal names keep their archive order, which makes the first one the
    // one kept below.
    std::stable_sort(entries.begin(), entries.end(), NameLess);
    // Names that differ only in case name one data file: only the first in the archive is ever found,
    // so the later ones are dropped here, and listing and opening agree.
    const auto unique = std::unique(entries.begin(), entries.end(), [this](const Entry& kept, const Entry& later) {
        if (!EqualNoCase(kept.name, later.name)) {
            return false;
        }
        App::Get().Log("ArchiveSource::Load: %s: the entry %s is dropped; %s comes first under that name", path.c_str(),
                       later.name.c_str(), kept.name.c_str());
        return true;
    });
    entries.erase(unique, entries.end());
    return true;
}

const ArchiveSource::Entry* ArchiveSource::Find(const std::string& name) const {
    Entry wanted;
    wanted.name = name;
    auto found = std::lower_bound(entries.begin(), entries.end(), wanted, NameLess);
    // lower_bound gives the first name not less than the wanted one, which may be another: looking
    // for b among a and c lands on c. The pointer returned is good until the next Load.
    return (found != entries.end() && EqualNoCase(found->name, name)) ? &*found : nullptr;
}

std::unique_ptr<DataStream> ArchiveSource::Open(const std::string& name, bool binary) {
    const Entry* entry = Find(name);
    if (!entry) {
        return nullptr;
    }
    auto memory = std::make_unique<MemoryStream>();
    uint8_t* data = memory->SetSize(entry->size);
    // A short read gives null, not a partly filled stream.
    if (!data || file.Seek(entry->offset) != 0 || file.Read(data, entry->size) != entry->size) {
        return nullptr;
    }
    ArchiveFormat::Scramble(data, entry->size, ArchiveFormat::KeyOf(entry->size, defaultKey));
    if (!binary) {
        // Text streams can end up shorter than the entry's size. This has to follow the
        // unscrambling, since line ends cannot be recognised before it.
        memory->Truncate(DropCarriageReturns(data, entry->size));
    }
    memory->Seek(0);
    return memory;
}

bool ArchiveSource::Exists(const std::string& name) { return Find(name) != nullptr; }

// Records hold no time of their own, so each entry found reports the time of the archive file.
bool ArchiveSource::GetModifiedTime(const std::string& name, int64_t& time) {
    return Find(name) != nullptr && Platform::GetModifiedTime(Platform::HostPath(path), time);
}

void ArchiveSource::List(FileKind kind, const std::string& folder, std::vector<std::string>& out) {
    for (const Entry& entry : entries) {
        PathParts parts = SplitPath(entry.name);
        // The whole directory part must match, so entries in subfolders are left out. Matches are
        // added to out without clearing it.
        if (EqualNoCase(parts.drive + parts.directory, folder) && GetFileKind(entry.name) == kind) {
            out.push_back(MakeAbsolutePath(entry.name));
        }
    }
}
