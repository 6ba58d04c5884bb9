// Desktop entries: the group of keys that describes the application, its command line split into
// words, and the application folders they are found in.
#include "platform/desktop/DesktopEntry.h"

#include "platform/system/FileSystem.h"
#include "platform/system/System.h"
#include "platform/system/TextCase.h"

#include <cstdlib>
#include <unistd.h>

namespace Platform {

namespace {

// A string value with the entry format's escapes undone: \s, \n, \t, \r and \\. Others stay as they
// are, so that the command line's own quoting still sees them.
std::string Unescape(std::string_view value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        // A backslash that ends the value has nothing to escape and is kept as it is.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            // Keeping the backslash leaves the second layer of quoting to SplitCommand. In the
            // file, \\$ becomes \$ here, and inside double quotes SplitCommand then turns that
            // into a plain $.
            out += '\\';
            out += value[i];
            break;
        }
    }
    return out;
}

// Splits a command line into words: blanks separate them, and a double-quoted part belongs to its word,
// inside which a backslash makes the next of ", `, $ and \ plain. False for an unclosed quote.
bool SplitCommand(std::string_view line, std::vector<std::string>& words) {
    words.clear();
    std::string word;
    // Kept apart from word.empty() so that a quoted empty string "" still counts as a word.
    bool inWord = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            inWord = true;
            // Starts after the opening quote and stops on the closing one, which the outer loop
            // then steps over. The word stays open, so a"b c"d gives the single word ab cd.
            for (++i;; ++i) {
                if (i == line.size()) {
                    return false;
                }
                if (line[i] == '"') {
                    break;
                }
                if (line[i] == '\\' && i + 1 < line.size() &&
                    std::string_view("\"`$\\").find(line[i + 1]) != std::string_view::npos) {
                    // Steps onto the escaped character, which is appended below without being
                    // tested as a closing quote. Before any other character the backslash itself
                    // is appended.
                    ++i;
                }
                word += line[i];
            }
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) {
                words.push_back(std::move(word));
                // A moved-from string has no promised content, so it is emptied before the next
                // word.
                word.clear();
                inWord = false;
            }
        } else {
            inWord = true;
            word += c;
        }
    }
    // The last word has no blank after it to end it.
    if (inWord) {
        words.push_back(std::move(word));
    }
    return !words.empty();
}

// Whether a program (a path, or a name looked up on PATH) is there to run.
bool IsInstalled(const std::string& program) {
    if (program.find('/') != std::string::npos) {
        return access(program.c_str(), X_OK) == 0;
    }
    const char* path = std::getenv("PATH");
    const std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    // The bound includes folders.size() so that an empty last element is seen too. An empty
    // element means the current folder: "/bin:" tries /bin, then start is 5, equal to the size,
    // and "." is tried.
    for (size_t start = 0; start <= folders.size();) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::string folder = end > start ? folders.substr(start, end - start) : std::string(".");
        if (access((folder + "/" + program).c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// Returns false in every case, so that a caller can set the reason and fail in one statement; a
// null reason is simply not filled.
bool Refuse(std::string* reason, const char* why) {
    if (reason != nullptr) {
        *reason = why;
    }
    return false;
}

bool IsFileCode(std::string_view word) { return word == "%f" || word == "%F" || word == "%u" || word == "%U"; }

} // namespace

bool ParseDesktopEntry(std::string_view text, DesktopApplication& application, std::string* reason) {
    // Nothing survives from an earlier entry. On failure the name or some words may already be
    // set, so the fields count only when the result is true.
    application = {};
    bool inEntry = false;
    bool seenEntry = false;
    std::string type;
    std::string exec;
    std::string tryExec;
    bool hidden = false;
    bool terminal = false;
    for (size_t start = 0; start < text.size();) {
        // The last line may lack its line break; the end is then the size of the text, and start
        // moves past it to end the loop.
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = TrimBlanks(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            // Only the first group describes the application; a second of the same name is no entry.
            if (line == "[Desktop Entry]" && seenEntry) {
                return Refuse(reason, "it holds two [Desktop Entry] groups");
            }
            // Any other group header switches this off, so the keys of groups such as additional
            // actions do not overwrite those of the application.
            inEntry = line == "[Desktop Entry]";
            seenEntry = seenEntry || inEntry;
            continue;
        }
        // Only the first '=' divides the line: "Exec=env A=1 app" has the key Exec and the value
        // "env A=1 app".
        const size_t equals = line.find('=');
        if (!inEntry || equals == std::string_view::npos) {
            continue;
        }
        const std::string_view key = TrimBlanks(line.substr(0, equals));
        const std::string value = Unescape(TrimBlanks(line.substr(equals + 1)));
        // Keys are compared whole, so a translated "Name[de]" does not replace Name. When a key is
        // repeated, the later value wins.
        if (key == "Type") {
            type = value;
        } else if (key == "Name") {
            application.name = value;
        } else if (key == "Exec") {
            exec = value;
        } else if (key == "TryExec") {
            tryExec = value;
        } else if (key == "Hidden") {
            hidden = value == "true";
        } else if (key == "Terminal") {
            terminal = value == "true";
        }
    }
    // The checks wait until all lines are read because keys may come in any order.
    if (!seenEntry || type != "Application") {
        return Refuse(reason, "it is no application");
    }
    if (hidden) {
        return Refuse(reason, "it is hidden");
    }
    if (terminal) {
        return Refuse(reason, "it runs in a terminal");
    }
    if (!tryExec.empty() && !IsInstalled(tryExec)) {
        return Refuse(reason, "its program is not installed");
    }
    // An empty Exec also fails to split, so the reason is chosen by looking at the string itself.
    if (!SplitCommand(exec, application.command)) {
        return Refuse(reason, exec.empty() ? "it has no command" : "its command does not split into words");
    }
    return true;
}

std::vector<std::string> CommandToOpen(const DesktopApplication& application, const std::string& path) {
    std::vector<std::string> arguments;
    bool placed = false;
    for (const std::string& word : application.command) {
        if (IsFileCode(word)) {
            // Only the first file code receives the path; later ones vanish. The words app, %f and
            // %u with "/a b.png" give app and "/a b.png", the blank staying inside one argument.
            if (!placed) {
                arguments.push_back(path);
                placed = true;
            }
            continue;
        }
        std::string plain;
        // Tells a word that held nothing but dropped codes from one that is really empty. "%i"
        // disappears, "--icon=%i" becomes "--icon=", and an empty word from "" stays an empty
        // argument.
        bool onlyCodes = !word.empty();
        for (size_t i = 0; i < word.size(); ++i) {
            // A percent sign at the end of a word starts no code and is kept.
            if (word[i] != '%' || i + 1 == word.size()) {
                plain += word[i];
                onlyCodes = false;
            } else if (word[++i] == '%') {
                plain += '%';
                onlyCodes = false;
            }
        }
        if (!onlyCodes) {
            arguments.push_back(std::move(plain));
        }
    }
    if (!placed) {
        arguments.push_back(path);
    }
    return arguments;
}

std::string FindDesktopEntry(std::string_view id) {
    constexpr std::string_view Extension = ".desktop";
    // The id must have something before the extension, so ".desktop" alone is refused.
    if (id.size() <= Extension.size() || !id.ends_with(Extension) || id.front() == '.' || id.front() == '-') {
        return {};
    }
    for (const char c : id) {
        // A '/' is not among these characters, so the slashes in the names tried below come only
        // from the joins made there.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '-' || c == '_' || c == '+';
        if (!plain) {
            return {};
        }
    }
    // An id names applications/ID, or a file in a folder whose name and the file's were joined with '-'.
    std::vector<std::string> names{std::string(id)};
    // Each name replaces one dash and keeps the others: "kde-foo-bar.desktop" adds
    // kde/foo-bar.desktop and kde-foo/bar.desktop after the plain id.
    for (size_t dash = id.find('-'); dash != std::string_view::npos; dash = id.find('-', dash + 1)) {
        names.push_back(std::string(id.substr(0, dash)) + "/" + std::string(id.substr(dash + 1)));
    }
    // The folder is the outer loop, so an earlier folder wins in whichever form it holds the
    // entry. Each folder must end in '/', as none is added here.
    for (const std::string& folder : DesktopDataFolders()) {
        for (const std::string& name : names) {
            const std::string candidate = folder + "applications/" + name;
            if (FileExists(candidate)) {
                return candidate;
            }
        }
    }
    return {};
}

} // namespace Platform
