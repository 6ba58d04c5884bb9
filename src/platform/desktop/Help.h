// The program's help: HTML pages in the help folder beside the program's data, opened in the user's
// browser. Besides the contents, the alphabetical index and the search page, the book answers numbered
// topics: the windows, tools and panels of the program name their topic by number, and the folder's
// topic map ("topics.txt") says which page, and where on it, each number opens.
//
// Contract: every URL is built from the folder given at construction and the page names of the topic
// map; a page name from the map is used only when it is a plain file name in that folder. A topic that
// the map does not know is logged and opens the contents instead. Opening goes through the opener
// (the shell's by default), so that tests can watch what would be shown. A page that nothing could show
// (the opener failed, or the browser it started did not come up) is told to the not-shown notice, so
// that the user learns where the page is.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace Platform {

enum class HelpPage { Contents, Index, Search };

class HelpBook {
public:
    // Hands a URL to whatever shows it; true when it was handed over.
    using Opener = std::function<bool(std::string_view url)>;

    static constexpr const char* TopicMapFile = "topics.txt";
    static constexpr const char* ContentsPage = "index.html";
    static constexpr const char* IndexPage = "keywords.html";
    static constexpr const char* SearchPage = "search.html";

    // The help folder as a host path; its topic map is read here. A missing map is logged, and every
    // topic then opens the contents.
    explicit HelpBook(std::string folder);

    // Told the file of a page that could not be shown; it may be called later, from the message loop,
    // when the browser that was asked gives up.
    using NotShownNotice = std::function<void(const std::string& file)>;

    void SetOpener(Opener newOpener) { opener = std::move(newOpener); }
    void SetNotShownNotice(NotShownNotice notice) { *notShown = std::move(notice); }

    // Opens a page or a topic; false when its page is missing or the opener fails (both logged by the
    // opener or here).
    bool Show(HelpPage page) const;
    bool ShowTopic(int32_t topic) const;

    // The file: URL that a topic opens.
    std::string GetTopicUrl(int32_t topic) const;
    bool HasTopic(int32_t topic) const { return topics.count(topic) != 0; }
    const std::map<int32_t, std::string>& GetTopics() const { return topics; }

    // Whether a topic map entry names a page in the folder: a file name ending in ".html" and made of
    // letters, digits, '-', '_' and '.', not starting with '.', optionally followed by '#' and an
    // anchor of letters, digits, '-' and '_'.
    static bool IsPlainPageName(std::string_view page);

private:
    void ReadTopicMap();
    static const char* GetPageName(HelpPage page);
    // The page (with its anchor) of a topic; the contents for a topic the map does not know.
    std::string_view GetTopicPage(int32_t topic) const;
    bool Open(std::string_view page) const;
    std::string MakeUrl(std::string_view page) const;

    std::string folder;
    std::map<int32_t, std::string> topics; // topic -> page, with its anchor when it has one
    Opener opener;                         // none: the shell's
    // Shared with the shell's late answers, which may come after the book is gone.
    std::shared_ptr<NotShownNotice> notShown = std::make_shared<NotShownNotice>();
};

} // namespace Platform
