// ZIP archives (the standard format, entries deflated), for the crash reporter's report. Entries take a
// file's bytes under a bare name, without folders.
//
// Contract: a file is read when it is added, so what goes into the archive is what the file held then;
// only regular files are read (a FIFO would wait forever). The archive is made in memory and written when
// it is closed, to a new file that then replaces the path (a link there included, which is not followed),
// so a failed write leaves no half archive; only the user may read it (0600), as only the user reads the
// crash files in it. Failures are reported by the result and logged.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <string_view>

struct zip;
struct zip_source;

namespace Platform {

class ZipWriter {
public:
    // A new archive that will replace whatever regular file is at the path; null when it cannot be made
    // (a folder in the way, a path that is not a regular file, a folder that does not exist).
    static std::unique_ptr<ZipWriter> Create(const std::string& path);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Adds the file's bytes as an entry named by the part of entryName after its last '/' or '\'. False
    // when the file cannot be read, is not a regular file, or the archive has an entry of that name.
    bool AddFile(std::string_view entryName, const std::string& path);
    // Adds bytes made in memory as an entry, named as AddFile names it; false when the name is taken.
    bool AddBytes(std::string_view entryName, std::string bytes);
    int GetEntryCount() const { return entries; }
    // Writes the archive; false when it could not be written. An archive without entries writes nothing.
    bool Close();

private:
    ZipWriter(zip* archive, zip_source* buffer, std::string path);
    zip* archive;
    zip_source* buffer; // the memory the archive is written into
    std::string path;
    std::list<std::string> contents; // the entries' bytes, kept in place until the archive is written
    int entries = 0;
};

} // namespace Platform
