// The files of a crash report: the list the report is made of (named by the list file "Snagwell.ini", or
// the crash log and the dump), their sizes as the list shows them, and the ZIP archive they are sent in.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One listed file; the user may untick it in the contents dialog.
struct ReportFile {
    std::string path;
    std::string description;
    std::string sizeText;
    std::string type;
    bool send = true;
};

using ReportFileList = std::vector<std::unique_ptr<ReportFile>>;

// Where a report's files may come from: the reporter's own folder (the install folder, which holds the
// list file) and the crash folder (the crash files and the archive). Folders without a trailing '/'.
struct ReportFolders {
    std::string own;
    std::string crash;
};

// The file name of a path: the part after its last '/' or '\', the whole text when it has none.
std::string FileNameOnly(std::string_view path);

// The separators of numbers; the user's locale gives them, else "." and ",".
struct NumberFormat {
    std::string decimal = ".";
    std::string thousands = ",";
};
// Reads the separators from the user's locale (once; FormatGroupedNumber does it when nobody did).
void InitNumberFormat();
// Uses these separators from now on.
void InitNumberFormat(const NumberFormat& format);
// A whole number's digits in groups of three ("1,024"); a text that is not a number stays as it is.
std::string FormatGroupedNumber(std::string_view digits);

// The size as the list shows it: kilobytes rounded to the nearest, at least 1, grouped, followed by
// " KB " ("1 KB ", "1,024 KB "). False (out empty) when the path is not a regular file that can be
// opened for reading, or it is empty.
bool GetFileSizeText(const std::string& path, std::string& out);

// The entries of a list file's section: for key "File001", "File002" ... the value, or empty when the key
// is missing. The format is the usual one of such files: "[Section]" lines, "key=value" lines (names
// without regard to case, blanks around them and one pair of quotes around a value dropped), lines
// starting with ';' or '#' are comments.
class ListFile {
public:
    static ListFile Parse(std::string_view text);
    std::string Get(std::string_view section, std::string_view key) const;

private:
    struct Entry {
        std::string section;
        std::string key;
        std::string value;
    };
    std::vector<Entry> entries;
};

// One entry of the list file: the file as the list names it, its description and its type.
struct ListedFile {
    std::string file;
    std::string description;
    std::string type;
};
// The entries of a list file's text, in order: the section "FilesToAdd" names them as "FileNNN=file,
// description,type" for NNN from 001 on, until a key is missing or has fewer than three pieces; pieces
// are separated by commas or line ends, empty pieces skipped.
std::vector<ListedFile> ParseFileList(std::string_view text);

// The files of the report, as the list file in the own folder names them (ParseFileList). A bare or relative
// name is looked for in the crash folder,
// then in the own folder. A file is listed only when, with its links resolved, it is a regular file
// inside one of the two folders and not empty; others are skipped, each with a line on stderr. Without
// any listed file: the crash folder's ERRORLOG.TXT ("Crash log", "Text Document") and CRASH.DMP ("Crash
// Dump", "DMP File"), as far as they are there. The list file itself must be a regular file.
ReportFileList CollectFiles(const ReportFolders& folders);

// The archive of a crashed program: the crash folder, the program's file name without the part from its
// last dot on (a dot at the start stays), ".zip".
std::string ArchivePathFor(const std::string& crashFolder, std::string_view programName);

// Keeps a copy of an existing file under the first free name of path.0001 to path.9999, made new (never
// over another file); false when there was nothing to keep or no copy could be made.
bool BackupExistingFile(const std::string& path);

// The archive's entry that holds what the user wrote about the crash.
constexpr const char* DescriptionEntry = "DESCRIPTION.TXT";

// Packs the files whose send flag is set, under their file names, and the user's description when there
// is one (as DescriptionEntry), into the archive at path (an existing archive is kept as a backup
// first); the number of entries packed. With nothing to pack no archive is written.
int BuildZip(const ReportFileList& files, const std::string& archivePath, std::string_view description = {});
