// Path helpers of the program. Program paths are written with backslashes, as documents and data
// files store them ("data\default\default.jpg"); '/' is accepted as a separator everywhere, and the
// platform layer turns paths into the host's form when it touches the disk. All data paths are
// relative to the install folder.
#pragma once

#include <string>
#include <string_view>

// The install folder in program form, ending with a backslash (settled by the data file system).
const std::string& InstallFolder();
void SetInstallFolder(std::string_view folder);

// The build folder prefix that paths stored with an absolute build path begin with.
constexpr std::string_view BuildFolderPrefix = "c:\\qm\\";

// The path with every '/' turned into '\'.
std::string ToProgramPath(std::string_view path);

struct PathParts {
    std::string drive;     // "c:" or empty
    std::string directory; // up to and including the last separator
    std::string name;      // the file name without its extension
    std::string extension; // from the last '.' of the file name, the dot included
};
PathParts SplitPath(std::string_view path);

// The current folder in program form with a trailing backslash.
std::string CurrentDirectory();
bool ChangeDirectory(std::string_view path);

// Drops a leading ".\", then the install folder prefix or else the build folder prefix (both compared
// without regard to case); other paths come back in program form but otherwise unchanged.
std::string MakeRelativePath(std::string_view path);
// A path without a drive that does not begin with a separator gets the install folder in front.
std::string MakeAbsolutePath(std::string_view path);
// Whether a program path is absolute: it has a drive or begins with a separator.
bool IsAbsolutePath(std::string_view path);
// Creates every missing folder of the path, parents first; a trailing backslash is ignored.
void MakeDirectories(std::string_view path);

// The kind of a data file by its extension (without regard to case).
enum class FileKind : int {
    Unknown = -1,
    Image = 0,     // ".tga", ".bmp", ".jpg", ".png", ".dib"
    Texture = 1,   // ".dds"
    Preview = 2,   // ".prv"
    Model = 3,     // ".qvm"
    Document = 4,  // ".qmd"
    RichText = 5,  // ".rtf"
    Text = 6,      // ".txt"
    Sound = 7,     // ".wav"
    Animation = 8, // ".qva"
    Style = 9,     // ".sty"
    Effect = 10,   // ".fx"
};
FileKind GetFileKind(std::string_view path);
