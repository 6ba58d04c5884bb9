/*
 * Turns a fixed page or a topic number into a file: URL and hands it to the opener that was set,
 * or else to the shell. The constructor makes the folder absolute and then reads the topic map,
 * which does not change afterwards. Pages of either kind go through the same steps: the file is
 * looked for without its anchor, the URL is built, and a failed hand-over is told to the notice.
 * The notice lives in a shared object because the shell may answer after the call has returned.
 */
#include "platform/desktop/Help.h"

#include "platform/desktop/Shell.h"
#include "platform/system/Diagnostics.h"
#include "platform/system/FileSystem.h"
#include "platform/system/TextCase.h"

#include <charconv>
#include <fstream>

namespace Platform {

namespace {

bool IsNameCharacter(char c, bool allowDot) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           (allowDot && c == '.');
}

} // namespace

HelpBook::HelpBook(std::string helpFolder) : folder(std::move(helpFolder)) {
    // A file: URL needs an absolute path.
    if (folder.empty() || folder.front() != '/') {
        folder = GetCurrentDirectory() + "/" + folder;
    }
    // Later joins add their own '/', so trailing ones are removed; the size test keeps the root
    // folder "/" from becoming empty.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    ReadTopicMap();
}

bool HelpBook::IsPlainPageName(std::string_view page) {
    const size_t hash = page.find('#');
    const std::string_view file = page.substr(0, hash);
    constexpr std::string_view extension = ".html";
    // The length is tested first, which refuses a bare ".html" and keeps the subtraction below
    // from wrapping.
    if (file.size() <= extension.size() || file.front() == '.' ||
        file.substr(file.size() - extension.size()) != extension) {
        return false;
    }
    for (const char c : file) {
        if (!IsNameCharacter(c, true)) {
            return false;
        }
    }
    if (hash == std::string_view::npos) {
        return true;
    }
    const std::string_view anchor = page.substr(hash + 1);
    // A '#' with nothing after it is refused, as in "tools.html#".
    if (anchor.empty()) {
        return false;
    }
    for (const char c : anchor) {
        if (!IsNameCharacter(c, false)) {
            return false;
        }
    }
    return true;
}

// The map has one topic a line: its number, then the page (with an optional anchor). Empty lines and
// lines that begin with '#' are notes for whoever edits the map.
void HelpBook::ReadTopicMap() {
    const std::string path = folder + "/" + TopicMapFile;
    std::ifstream in(path);
    if (!in) {
        Logf("HelpBook::ReadTopicMap: no topic map at %s; topics open the contents", path.c_str());
        return;
    }
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        const std::string_view text = TrimBlanks(line);
        if (text.empty() || text.front() == '#') {
            continue;
        }
        int32_t topic = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), topic);
        // The page is whatever follows the digits: "12 tools.html#pen" gives topic 12 and
        // "tools.html#pen". Without a number nothing is consumed and the page is as long as the
        // whole text, which the next test refuses.
        const std::string_view page = TrimBlanks(text.substr(static_cast<size_t>(end - text.data())));
        if (error != std::errc() || topic <= 0 || page.size() == text.size() || !IsPlainPageName(page)) {
            Logf("HelpBook::ReadTopicMap: line %d of the topic map is not a topic and a page: %s", lineNumber,
                 line.c_str());
            continue;
        }
        // emplace keeps the entry already there, so the first line for a topic wins.
        if (!topics.emplace(topic, std::string(page)).second) {
            Logf("HelpBook::ReadTopicMap: topic %d is mapped twice; line %d is ignored", topic, lineNumber);
        }
    }
}

bool HelpBook::Open(std::string_view page) const {
    const std::string file = folder + "/" + std::string(page.substr(0, page.find('#')));
    if (!FileExists(file)) {
        Logf("HelpBook::Open: the help page %s is missing", file.c_str());
        return false;
    }
    const std::string url = MakeUrl(page);
    bool handed = false;
    if (opener) {
        handed = opener(url);
    } else {
        // The callback holds its own copy of the file name and only a weak reference to the
        // notice, never the book. If the book is gone, lock() gives null and nothing is told;
        // otherwise it calls the notice set at that moment.
        handed = ShellOpen(url, [notice = std::weak_ptr<NotShownNotice>(notShown), file](bool opened) {
            const std::shared_ptr<NotShownNotice> told = notice.lock();
            if (!opened && told && *told) {
                (*told)(file);
            }
        });
    }
    // An empty std::function throws when called, so the notice is tested first.
    if (!handed && *notShown) {
        (*notShown)(file);
    }
    return handed;
}

std::string HelpBook::MakeUrl(std::string_view page) const {
    const size_t hash = page.find('#');
    // Only the file part goes through FileUrl; the anchor is added afterwards so that its '#'
    // remains a separator.
    std::string url = FileUrl(folder + "/" + std::string(page.substr(0, hash)));
    if (hash != std::string_view::npos) {
        url += page.substr(hash);
    }
    return url;
}

const char* HelpBook::GetPageName(HelpPage page) {
    switch (page) {
    case HelpPage::Index:
        return IndexPage;
    case HelpPage::Search:
        return SearchPage;
    // Leaves the switch for the final return, which also serves a value outside the enumeration.
    case HelpPage::Contents:
        break;
    }
    return ContentsPage;
}

std::string_view HelpBook::GetTopicPage(int32_t topic) const {
    const auto found = topics.find(topic);
    if (found == topics.end()) {
        Logf("HelpBook::GetTopicPage: there is no help topic %d; showing the contents", topic);
        return ContentsPage;
    }
    // The view points into the map's own string and holds only as long as this book does.
    return found->second;
}

std::string HelpBook::GetTopicUrl(int32_t topic) const { return MakeUrl(GetTopicPage(topic)); }

bool HelpBook::Show(HelpPage page) const { return Open(GetPageName(page)); }

bool HelpBook::ShowTopic(int32_t topic) const { return Open(GetTopicPage(topic)); }

} // namespace Platform
