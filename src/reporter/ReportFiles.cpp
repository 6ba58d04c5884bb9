// The report's files, their sizes, the list file and the archive.
#include "reporter/ReportFiles.h"

#include "platform/system/FileSystem.h"
#include "platform/system/SafeFile.h"
#include "platform/system/TextCase.h"
#include "platform/system/Zip.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>

namespace {

// Decides which files a report carries and packs them into the archive. CollectFiles reads the
// list file in the own folder, has ParseFileList split its entries and keeps those that pass
// CheckListedFile; when none is left it tries two fixed crash files. BuildZip later copies an
// existing archive aside and writes the files whose send flag is still set, plus the user's
// description. The size texts use a number format kept in file-wide variables, which is read from
// the user's locale on first use unless it was set before.
constexpr const char* s_listFileName = "Snagwell.ini";
constexpr const char* s_listSection = "FilesToAdd";
constexpr int s_maxListEntries = 999;

NumberFormat s_numberFormat;
bool s_numberFormatReady = false;

// Empty when the path does not exist or cannot be resolved. IsInside takes an empty folder as
// containing nothing, so a folder that fails here lets no file through.
std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

bool IsInside(const std::string& path, const std::string& folder) {
    if (folder.empty()) {
        return false;
    }
    // The root already ends in a slash, so the general test below would look for a second one.
    if (folder == "/") {
        return path.size() > 1 && path[0] == '/';
    }
    // The character after the folder must be a slash: for "/opt/app", "/opt/app/a" is inside and
    // "/opt/apple" is not. The folder itself does not count as inside.
    return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// Checks a file for the list: a regular file inside the own or the crash folder once its links are
// resolved, with a size text. Says on stderr why a named file is left out.
bool CheckListedFile(const std::string& path, const ReportFolders& folders, std::string& sizeText) {
    const std::string resolved = RealPath(path);
    if (resolved.empty()) {
        return false; // a file the list names that is not there is skipped silently
    }
    if (!Platform::FileExists(resolved)) {
        std::fprintf(stderr, "Snagwell: %s is not a regular file; it is left out of the report\n", path.c_str());
        return false;
    }
    // The folders are resolved like the file, so that a link in either path does not spoil the
    // comparison.
    if (!IsInside(resolved, RealPath(folders.own)) && !IsInside(resolved, RealPath(folders.crash))) {
        std::fprintf(stderr,
                     "Snagwell: %s lies outside the program's and the crash report's folders; it is left "
                     "out of the report\n",
                     path.c_str());
        return false;
    }
    // An empty file fails here and is left out without a message.
    return GetFileSizeText(resolved, sizeText);
}

// The path a list entry names: absolute as it stands, else in the crash folder, else in the own folder.
std::string ResolveListedPath(std::string name, const ReportFolders& folders) {
    // Turned before the test for an absolute path, so that a name written with backslashes is
    // judged the same way.
    for (char& c : name) {
        if (c == '\\') {
            c = '/';
        }
    }
    if (!name.empty() && name[0] == '/') {
        return name;
    }
    const std::string inCrash = folders.crash + "/" + name;
    Platform::EntryInfo info;
    // The crash folder wins when both folders have the file. The path in the own folder is
    // returned unchecked; CheckListedFile drops it if nothing is there.
    if (Platform::GetEntryInfo(inCrash, info)) {
        return inCrash;
    }
    return folders.own + "/" + name;
}

std::vector<std::string> SplitPieces(std::string_view value) {
    std::vector<std::string> pieces;
    size_t start = 0;
    // For "a,b" start runs 0, 2, 4 and the loop ends past the size of 3. Empty pieces are dropped,
    // so "a,,b" gives two pieces, not three.
    while (start <= value.size()) {
        size_t end = value.find_first_of(",\r\n", start);
        if (end == std::string_view::npos) {
            end = value.size();
        }
        if (end > start) {
            pieces.emplace_back(value.substr(start, end - start));
        }
        start = end + 1;
    }
    return pieces;
}

void AddFile(ReportFileList& files, const std::string& path, std::string description, std::string type,
             const ReportFolders& folders) {
    std::string sizeText;
    if (CheckListedFile(path, folders, sizeText)) {
        auto file = std::make_unique<ReportFile>();
        // The path as listed, not the resolved one: a link is shown and archived under its own
        // name.
        file->path = path;
        file->description = std::move(description);
        file->sizeText = std::move(sizeText);
        file->type = std::move(type);
        files.push_back(std::move(file));
    }
}

} // namespace

std::string FileNameOnly(std::string_view path) {
    // Both kinds of slash separate, so "C:\app\game.exe" gives "game.exe"; a path that ends in a
    // slash gives an empty name.
    const size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

void InitNumberFormat() {
    NumberFormat format;
    // Reads the numeric settings of the user's environment without changing the locale of the
    // process.
    if (locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0))) {
        const char* decimal = nl_langinfo_l(RADIXCHAR, user);
        const char* thousands = nl_langinfo_l(THOUSEP, user);
        // An empty or missing separator leaves the default of NumberFormat in place.
        if (decimal && *decimal) {
            format.decimal = decimal;
        }
        if (thousands && *thousands) {
            format.thousands = thousands;
        }
        // Both strings belong to the locale object, so it is freed only after their last use.
        freelocale(user);
    }
    InitNumberFormat(format);
}

void InitNumberFormat(const NumberFormat& format) {
    s_numberFormat = format;
    s_numberFormatReady = true;
}

std::string FormatGroupedNumber(std::string_view digits) {
    if (!s_numberFormatReady) {
        InitNumberFormat();
    }
    if (digits.empty()) {
        return {};
    }
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return std::string(digits);
        }
    }
    // No leading zeros, as a number is shown.
    while (digits.size() > 1 && digits.front() == '0') {
        digits.remove_prefix(1);
    }
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A separator goes where the digits left are a multiple of three: in "1234567" before the
        // 2 and before the 5.
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            out += s_numberFormat.thousands;
        }
        out += digits[i];
    }
    return out;
}

bool GetFileSizeText(const std::string& path, std::string& out) {
    out.clear();
    int64_t size = 0;
    const int fd = Platform::OpenRegularFile(path, &size);
    if (fd < 0) {
        return false;
    }
    Platform::CloseFile(fd);
    if (size <= 0) {
        return false;
    }
    // Rounds to the nearest kilobyte: 1535 bytes give 1 and 1536 give 2. Below 512 the result is
    // 0, which is raised to 1 so that no file is shown as 0 KB.
    uint64_t kilobytes = (uint64_t(size) + 512) / 1024;
    if (kilobytes == 0) {
        kilobytes = 1;
    }
    out = FormatGroupedNumber(std::to_string(kilobytes)) + " KB ";
    return true;
}

ListFile ListFile::Parse(std::string_view text) {
    ListFile list;
    std::string section;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = Platform::TrimBlanks(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == ';' || line[0] == '#') {
            continue;
        }
        if (line[0] == '[') {
            // Without a closing bracket the rest of the line is the name. The length is close - 1
            // because the piece starts after the opening bracket.
            const size_t close = line.find(']');
            section = std::string(
                Platform::TrimBlanks(line.substr(1, close == std::string_view::npos ? line.npos : close - 1)));
            continue;
        }
        // The first equals sign divides the line, so a value may contain more of them.
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        std::string_view value = Platform::TrimBlanks(line.substr(equals + 1));
        // Takes off one matching pair of quotes; the size check keeps a lone quote from matching
        // itself.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        list.entries.push_back(
            {section, std::string(Platform::TrimBlanks(line.substr(0, equals))), std::string(value)});
    }
    return list;
}

std::string ListFile::Get(std::string_view section, std::string_view key) const {
    // The first of several equal keys wins. A missing key and an empty value look the same to the
    // caller.
    for (const Entry& entry : entries) {
        if (Platform::EqualNoCase(entry.section, section) && Platform::EqualNoCase(entry.key, key)) {
            return entry.value;
        }
    }
    return {};
}

std::vector<ListedFile> ParseFileList(std::string_view text) {
    std::vector<ListedFile> entries;
    const ListFile list = ListFile::Parse(text);
    // The numbers must run without a gap from File001: with File001 and File003 only the first is
    // read.
    for (int n = 1; n <= s_maxListEntries; ++n) {
        char key[16];
        std::snprintf(key, sizeof key, "File%03d", n);
        const std::string value = list.Get(s_listSection, key);
        if (value.empty()) {
            break;
        }
        std::vector<std::string> pieces = SplitPieces(value);
        // An entry with fewer than three pieces ends the list, later entries included; pieces
        // after the third are ignored.
        if (pieces.size() < 3) {
            break;
        }
        entries.push_back({std::move(pieces[0]), std::move(pieces[1]), std::move(pieces[2])});
    }
    return entries;
}

ReportFileList CollectFiles(const ReportFolders& folders) {
    ReportFileList files;
    std::string text;
    const std::string listPath = folders.own + "/" + s_listFileName;
    Platform::EntryInfo info;
    // A missing list file passes silently; only one that is there but cannot be read is reported.
    if (Platform::GetEntryInfo(listPath, info) && !Platform::ReadRegularFile(listPath, text)) {
        std::fprintf(stderr, "Snagwell: %s is not a readable file; the crash files are sent\n", listPath.c_str());
    }
    for (ListedFile& listed : ParseFileList(text)) {
        AddFile(files, ResolveListedPath(listed.file, folders), std::move(listed.description), std::move(listed.type),
                folders);
    }
    // Also reached when the list named files but none of them passed the checks.
    if (files.empty()) {
        AddFile(files, folders.crash + "/ERRORLOG.TXT", "Crash log", "Text Document", folders);
        AddFile(files, folders.crash + "/CRASH.DMP", "Crash Dump", "DMP File", folders);
    }
    return files;
}

std::string ArchivePathFor(const std::string& crashFolder, std::string_view programName) {
    std::string name = FileNameOnly(programName);
    const size_t dot = name.find_last_of('.');
    // "game.exe" gives "game.zip" and "a.b.exe" gives "a.b.zip"; a dot at the very start belongs
    // to the name and stays.
    if (dot != std::string::npos && dot != 0) {
        name.resize(dot);
    }
    return crashFolder + "/" + name + ".zip";
}

bool BackupExistingFile(const std::string& path) {
    Platform::EntryInfo info;
    if (!Platform::GetEntryInfo(path, info) || info.kind != Platform::EntryInfo::Kind::File) {
        return false;
    }
    std::string bytes;
    if (!Platform::ReadRegularFile(path, bytes)) {
        return false;
    }
    // Takes the first free number: with .0001 and .0002 present the copy becomes .0003. Any
    // failure other than an existing file ends the search, and the original stays where it is.
    for (int n = 1; n <= 9999; ++n) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%04d", n);
        const std::string backup = path + suffix;
        const Platform::NewFileResult result = Platform::WriteNewFile(backup, bytes.data(), bytes.size(), 0600);
        if (result != Platform::NewFileResult::Exists) {
            return result == Platform::NewFileResult::Written;
        }
    }
    return false;
}

int BuildZip(const ReportFileList& files, const std::string& archivePath, std::string_view description) {
    // Done before the archive is created at the same path. The result does not stop the build, as
    // it is false also when there was nothing to copy.
    BackupExistingFile(archivePath);
    std::unique_ptr<Platform::ZipWriter> archive;
    // Creates the archive at its first entry, so a build with no ticked file and no description
    // creates none and returns 0.
    const auto opened = [&] {
        if (!archive) {
            archive = Platform::ZipWriter::Create(archivePath);
        }
        return archive != nullptr;
    };
    int count = 0;
    for (const auto& file : files) {
        // The file may have gone since the list was collected, so it is looked for again.
        if (!file->send || !Platform::FileExists(file->path)) {
            continue;
        }
        if (!opened()) {
            return 0;
        }
        // A file that cannot be added is passed over and not counted; the others still go in.
        if (archive->AddFile(FileNameOnly(file->path), file->path)) {
            ++count;
        }
    }
    // The description travels with the files, so that an archive sent by hand still says what happened.
    if (!description.empty() && opened()) {
        std::string text(description);
        if (text.back() != '\n') {
            text += '\n';
        }
        if (archive->AddBytes(DescriptionEntry, std::move(text))) {
            ++count;
        }
    }
    // An archive that fails to close counts as none, however many entries went in, so OnSend will
    // not attach it.
    if (archive && !archive->Close()) {
        return 0;
    }
    return count;
}
