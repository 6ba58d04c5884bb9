// ZIP archives through libzip.
#include "platform/system/Zip.h"

#include "platform/system/Diagnostics.h"
#include "platform/system/FileSystem.h"
#include "platform/system/SafeFile.h"

#include <sys/stat.h>
#include <zip.h>

namespace Platform {

namespace {

std::string_view BareName(std::string_view name) {
    const size_t slash = name.find_last_of("/\\");
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// The whole of a memory source that an archive was written into.
bool ReadSource(zip_source_t* source, std::string& bytes) {
    if (zip_source_open(source) != 0) {
        return false;
    }
    bool ok = zip_source_seek(source, 0, SEEK_END) == 0;
    const zip_int64_t size = ok ? zip_source_tell(source) : -1;
    ok = size >= 0 && zip_source_seek(source, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(size_t(size));
        ok = zip_source_read(source, bytes.data(), zip_uint64_t(size)) == size;
    }
    zip_source_close(source);
    return ok;
}

} // namespace

ZipWriter::ZipWriter(zip* opened, zip_source_t* memory, std::string target)
    : archive(opened), buffer(memory), path(std::move(target)) {}

ZipWriter::~ZipWriter() {
    if (archive) {
        zip_discard(archive);
    }
    if (buffer) {
        zip_source_free(buffer);
    }
}

std::unique_ptr<ZipWriter> ZipWriter::Create(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        Logf("ZipWriter::Create: %s is in the way of the archive", path.c_str());
        return nullptr;
    }
    // libzip writes only at the end; a folder that is not there fails now rather than then.
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        Logf("ZipWriter::Create: no folder %s for the archive", folder.c_str());
        return nullptr;
    }
    // The archive is made in memory and written as one file when it is closed.
    zip_error_t reason;
    zip_error_init(&reason);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &reason);
    zip* archive = nullptr;
    if (buffer) {
        zip_source_keep(buffer);
        archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &reason);
    }
    if (!archive) {
        Logf("ZipWriter::Create: cannot create %s: %s", path.c_str(), zip_error_strerror(&reason));
        zip_error_fini(&reason);
        if (buffer) {
            zip_source_free(buffer);
        }
        return nullptr;
    }
    zip_error_fini(&reason);
    return std::unique_ptr<ZipWriter>(new ZipWriter(archive, buffer, path));
}

bool ZipWriter::AddFile(std::string_view entryName, const std::string& file) {
    if (!archive || BareName(entryName).empty()) {
        return false;
    }
    std::string data;
    if (!ReadRegularFile(file, data)) {
        Logf("ZipWriter::AddFile: cannot read %s", file.c_str());
        return false;
    }
    return AddBytes(entryName, std::move(data));
}

bool ZipWriter::AddBytes(std::string_view entryName, std::string data) {
    const std::string name(BareName(entryName));
    if (!archive || name.empty()) {
        return false;
    }
    // libzip reads the bytes when the archive is written; they stay with the writer until then.
    contents.push_back(std::move(data));
    const std::string& bytes = contents.back();
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    if (!source) {
        contents.pop_back();
        return false;
    }
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        Logf("ZipWriter::AddBytes: cannot add %s: %s", name.c_str(), zip_strerror(archive));
        zip_source_free(source);
        contents.pop_back();
        return false;
    }
    zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
    ++entries;
    return true;
}

bool ZipWriter::Close() {
    if (!archive) {
        return false;
    }
    if (zip_close(archive) != 0) {
        Logf("ZipWriter::Close: cannot write %s: %s", path.c_str(), zip_strerror(archive));
        zip_discard(archive);
        archive = nullptr;
        return false;
    }
    archive = nullptr;
    if (entries == 0) {
        return true;
    }
    std::string bytes;
    if (!ReadSource(buffer, bytes)) {
        Logf("ZipWriter::Close: cannot write %s: the archive was not made", path.c_str());
        return false;
    }
    // Only the user reads a crash report, as only the user reads the files in it. A link put in the
    // archive's place is replaced, not written through.
    std::string reason;
    if (!ReplaceFile(path, bytes.data(), bytes.size(), {.followLinks = false, .mode = 0600}, &reason)) {
        Logf("ZipWriter::Close: cannot write %s: %s", path.c_str(), reason.c_str());
        return false;
    }
    return true;
}

} // namespace Platform
