/*
 * Turns paths from one form into another by plain text work; the disk is touched only for the
 * current folder and for creating folders. The install folder is shared state: SetInstallFolder
 * stores it normalised, and MakeRelativePath and MakeAbsolutePath take it off or put it in front,
 * so it must be set before they are relied on.
 */
#include "core/Paths.h"

#include <algorithm>

#include "core/TextFormat.h"
#include "platform/system/FileSystem.h"

namespace {

std::string s_installFolder;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

} // namespace

const std::string& InstallFolder() { return s_installFolder; }

void SetInstallFolder(std::string_view folder) {
    s_installFolder = ToProgramPath(folder);
    // The closing backslash keeps a prefix match on a folder boundary, so "c:\app\" does not match
    // "c:\apps\x". An empty folder stays empty.
    if (!s_installFolder.empty() && s_installFolder.back() != '\\') {
        s_installFolder += '\\';
    }
}

std::string ToProgramPath(std::string_view path) {
    std::string text(path);
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

PathParts SplitPath(std::string_view path) {
    PathParts parts;
    if (path.size() >= 2 && path[1] == ':') {
        parts.drive = std::string(path.substr(0, 2));
        path.remove_prefix(2);
    }
    size_t slash = path.find_last_of("\\/");
    size_t fileStart = slash == std::string_view::npos ? 0 : slash + 1;
    parts.directory = std::string(path.substr(0, fileStart));
    std::string_view file = path.substr(fileStart);
    size_t dot = file.rfind('.');
    // With no dot, npos makes this the whole file name. The last dot counts: "c:data\a.old.tga"
    // splits into "c:", "data\", "a.old" and ".tga".
    parts.name = std::string(file.substr(0, dot));
    if (dot != std::string_view::npos) {
        parts.extension = std::string(file.substr(dot));
    }
    return parts;
}

std::string CurrentDirectory() {
    std::string folder = ToProgramPath(Platform::GetCurrentDirectory());
    if (folder.empty() || folder.back() != '\\') {
        folder += '\\';
    }
    return folder;
}

bool ChangeDirectory(std::string_view path) { return Platform::ChangeDirectory(path); }

std::string MakeRelativePath(std::string_view path) {
    // Resources are looked up by it for every placed object, so it makes one string and no more.
    size_t skip = path.size() >= 2 && path[0] == '.' && IsSeparator(path[1]) ? 2 : 0;
    const std::string_view rest = path.substr(skip);
    const auto startsWith = [rest](std::string_view prefix) {
        if (rest.size() < prefix.size()) {
            return false;
        }
        for (size_t i = 0; i < prefix.size(); ++i) {
            const char c = IsSeparator(rest[i]) ? '\\' : rest[i];
            if (ToLowerAscii(c) != ToLowerAscii(prefix[i])) {
                return false;
            }
        }
        return true;
    };
    // An empty prefix would match every path and keep the build folder from being tried. The
    // lengths add up: ".\c:\qm\a.tga" drops 2 and then 6 characters and leaves "a.tga".
    if (!s_installFolder.empty() && startsWith(s_installFolder)) {
        skip += s_installFolder.size();
    } else if (startsWith(BuildFolderPrefix)) {
        skip += BuildFolderPrefix.size();
    }
    return ToProgramPath(path.substr(skip));
}

bool IsAbsolutePath(std::string_view path) {
    return (path.size() >= 2 && path[1] == ':') || (!path.empty() && IsSeparator(path[0]));
}

std::string MakeAbsolutePath(std::string_view path) {
    // An absolute path comes back as it stands, '/' included; "c:x" counts as absolute.
    if (IsAbsolutePath(path)) {
        return std::string(path);
    }
    return s_installFolder + std::string(path);
}

void MakeDirectories(std::string_view path) {
    std::string text = ToProgramPath(path);
    while (!text.empty() && text.back() == '\\') {
        text.pop_back();
    }
    PathParts parts = SplitPath(text);
    std::string parent = parts.drive + parts.directory;
    // Ends the recursion: "c:\a" asks for "c:\", which is stripped to "c:", and the parent of that
    // is just as long.
    if (!parent.empty() && parent.size() < text.size()) {
        MakeDirectories(parent);
    }
    // A folder such as ".cache" has an empty name and only an extension, so both are tested before
    // the path is taken for a bare drive or nothing.
    if ((parts.name.empty() && parts.extension.empty()) || Platform::DirectoryExists(text)) {
        return;
    }
    Platform::CreateDirectory(text);
}

FileKind GetFileKind(std::string_view path) {
    static constexpr struct {
        std::string_view extension;
        FileKind kind;
    } s_kinds[] = {
        {".tga", FileKind::Image},    {".bmp", FileKind::Image},     {".jpg", FileKind::Image},
        {".png", FileKind::Image},    {".dib", FileKind::Image},     {".dds", FileKind::Texture},
        {".prv", FileKind::Preview},  {".qvm", FileKind::Model},     {".qmd", FileKind::Document},
        {".rtf", FileKind::RichText}, {".sty", FileKind::Style},     {".txt", FileKind::Text},
        {".wav", FileKind::Sound},    {".qva", FileKind::Animation}, {".fx", FileKind::Effect},
    };
    std::string extension = SplitPath(path).extension;
    // The extension keeps its dot, and a path without one matches no entry.
    for (const auto& entry : s_kinds) {
        if (EqualNoCase(extension, entry.extension)) {
            return entry.kind;
        }
    }
    return FileKind::Unknown;
}
