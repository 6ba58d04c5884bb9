// ZIP archives through libzip.
#include "platform/Zip.h"

#include "platform/Diagnostics.h"
#include "platform/FileSystem.h"

#include <sys/stat.h>
#include <zip.h>

namespace Platform {

namespace {

// Both kinds of slash count, so "a/b\c.txt" gives "c.txt". A name that ends in a slash gives an
// empty one, which the callers refuse.
std::string_view BareName(std::string_view name) {
    const size_t slash = name.find_last_of("/\\");
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

} // namespace

ZipWriter::ZipWriter(zip* opened, std::string target) : archive(opened), path(std::move(target)) {}

// A writer dropped without Close writes no archive.
ZipWriter::~ZipWriter() {
    if (archive) {
        zip_discard(archive);
    }
}

std::unique_ptr<ZipWriter> ZipWriter::Create(const std::string& path) {
    struct stat info;
    // lstat does not follow links, so a symbolic link at the path is refused too. A path that does
    // not exist yet passes.
    if (lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        Logf("ZipWriter: %s is in the way of the archive", path.c_str());
        return nullptr;
    }
    // libzip writes only at the end; a folder that is not there fails now rather than then.
    const size_t slash = path.find_last_of('/');
    // "out.zip" gives ".", "/out.zip" gives "/" and "a/b/out.zip" gives "a/b".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        Logf("ZipWriter: no folder %s for the archive", folder.c_str());
        return nullptr;
    }
    int error = 0;
    zip* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_error_t reason;
        // zip_open leaves only a number, which needs an error object to become text; the text must
        // be used before the object is released.
        zip_error_init_with_code(&reason, error);
        Logf("ZipWriter: cannot create %s: %s", path.c_str(), zip_error_strerror(&reason));
        zip_error_fini(&reason);
        return nullptr;
    }
    return std::unique_ptr<ZipWriter>(new ZipWriter(archive, path));
}

bool ZipWriter::AddFile(std::string_view entryName, const std::string& file) {
    // Checked here as well as in AddBytes, to spare reading a file that could not be added.
    if (!archive || BareName(entryName).empty()) {
        return false;
    }
    std::string data;
    if (!ReadRegularFile(file, data)) {
        Logf("ZipWriter: cannot read %s", file.c_str());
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
    // The last 0 tells libzip not to free the bytes. It keeps their address, so the stored string
    // must neither move nor change before Close.
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    if (!source) {
        contents.pop_back();
        return false;
    }
    // Without the overwrite flag a name already present fails, so "a/x.txt" and "b/x.txt" collide
    // as "x.txt".
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        Logf("ZipWriter: cannot add %s: %s", name.c_str(), zip_strerror(archive));
        // The archive owns the source only once it is added; after a failure it is still ours to
        // free.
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
        Logf("ZipWriter: cannot write %s: %s", path.c_str(), zip_strerror(archive));
        // A failed zip_close leaves the archive open, so it has to be discarded. Either way the
        // pointer ends null, and later calls return false.
        zip_discard(archive);
        archive = nullptr;
        return false;
    }
    archive = nullptr;
    return true;
}

} // namespace Platform
