/*
 * Checks the built help pages and the HelpBook that maps topic numbers to them. One group of tests
 * reads the real help folder: topics resolve to a page and anchor, links between pages lead
 * somewhere, and the search index names the pages. The others swap the opener for a recording
 * function or a fake xdg-open, so they see which URL would be shown and what is reported when
 * showing fails. The last test writes its own topic map into a scratch folder to pin which lines
 * are accepted. The help must be built before these tests run.
 */
#include "platform/desktop/Help.h"

#include "platform/system/Process.h"
#include "support/FakeProgram.h"
#include "support/Files.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Serves both as a file path and, unescaped, as part of the expected URLs, so those comparisons
// hold only while the build path has no character that a URL must encode.
const std::string s_builtHelp = BuildPath("help");

// Every help topic that a tool, a panel, a dialog, a wizard or the scene asks for.
const int32_t s_programTopics[] = {
    // the scene without a topic of its own, the welcome screen
    118,
    635,
    103,
    // tools
    543,
    544,
    559,
    560,
    // panels of the Add tools and of the objects
    95,
    504,
    96,
    505,
    97,
    533,
    716,
    717,
    98,
    534,
    99,
    535,
    100,
    536,
    101,
    537,
    102,
    538,
    133,
    563,
    135,
    564,
    136,
    565,
    137,
    566,
    138,
    567,
    139,
    568,
    140,
    569,
    141,
    570,
    149,
    572,
    150,
    573,
    151,
    574,
    152,
    575,
    156,
    576,
    157,
    577,
    158,
    578,
    159,
    579,
    160,
    580,
    161,
    581,
    162,
    582,
    163,
    583,
    423,
    571,
    547,
    // dialogs and wizards
    81,
    82,
    83,
    84,
    288,
    553,
    457,
    153,
    154,
    155,
};

TEST(HelpBook, EveryTopicOfTheProgramOpensAnAnchorThatExists) {
    const Platform::HelpBook book(s_builtHelp);
    const std::string prefix = "file://" + s_builtHelp + "/";
    for (const int32_t topic : s_programTopics) {
        ASSERT_TRUE(book.HasTopic(topic)) << topic;
        const std::string url = book.GetTopicUrl(topic);
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the prefix.
        ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
        const std::string page = url.substr(prefix.size());
        const size_t hash = page.find('#');
        // Without a '#', hash is npos and substr takes the whole name. With "page.html#part" it
        // takes "page.html", and the part after the '#' is looked up as an id below.
        const std::string text = ReadWholeFile(s_builtHelp + "/" + page.substr(0, hash));
        ASSERT_FALSE(text.empty()) << topic << " " << page;
        if (hash != std::string::npos) {
            EXPECT_NE(text.find("id=\"" + page.substr(hash + 1) + "\""), std::string::npos) << topic << " " << page;
        }
    }
}

TEST(HelpBook, PagesAndUnknownTopicsOpenThroughTheOpener) {
    Platform::HelpBook book(s_builtHelp);
    std::vector<std::string> opened;
    // Returning true tells the book that the page was shown, so no browser starts and the URLs are
    // kept in the order of the calls.
    book.SetOpener([&opened](std::string_view url) {
        opened.emplace_back(url);
        return true;
    });
    EXPECT_TRUE(book.Show(Platform::HelpPage::Contents));
    EXPECT_TRUE(book.Show(Platform::HelpPage::Index));
    EXPECT_TRUE(book.Show(Platform::HelpPage::Search));
    EXPECT_TRUE(book.ShowTopic(9999)); // no such topic: the contents instead
    EXPECT_TRUE(book.ShowTopic(0));
    const std::string folder = "file://" + s_builtHelp + "/";
    EXPECT_EQ(opened, (std::vector<std::string>{folder + "index.html", folder + "keywords.html", folder + "search.html",
                                                folder + "index.html", folder + "index.html"}));
    for (const char* page :
         {"index.html", "keywords.html", "search.html", "search.js", "search-index.js", "help.css"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(s_builtHelp + "/" + page)) << page;
    }
    // Every page of the book can be found by the search page.
    const std::string index = ReadWholeFile(s_builtHelp + "/search-index.js");
    // The search and keyword pages need no entry in the index, but the contents page does.
    for (const auto& entry : std::filesystem::directory_iterator(s_builtHelp)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".html" && name != "search.html" && name != "keywords.html") {
            // The match is on the literal text, including the blank after the colon, so a change
            // in how the index is formatted fails here even if its data are right.
            EXPECT_NE(index.find("\"page\": \"" + name + "\""), std::string::npos) << name;
        }
    }
}

// Without a web browser the desktop's opener gives up: the book tells where the page is, and when the
// opener cannot start at all it says so at once.
TEST(HelpBook, APageNoBrowserShowedIsToldWithItsFile) {
    Platform::HelpBook book(s_builtHelp);
    std::vector<std::string> told;
    book.SetNotShownNotice([&told](const std::string& file) { told.push_back(file); });
    {
        // No opener is set on this book, so its default one runs and reaches this fake program.
        // The block keeps the fake in place until its arguments have been read.
        FakeProgram opener("xdg-open", 3);
        // True means only that the opener was started; its failure comes to light later, through
        // the notice.
        EXPECT_TRUE(book.Show(Platform::HelpPage::Index));
        // Waits at most 500 times 10 ms, five seconds in all. The ended process has to be
        // collected on each round, for the book learns of the failure from that.
        for (int i = 0; i < 500 && told.empty(); ++i) {
            usleep(10000);
            Platform::CollectEndedProcesses();
        }
        EXPECT_EQ(opener.Arguments(), std::vector<std::string>{"file://" + s_builtHelp + "/keywords.html"});
    }
    EXPECT_EQ(told, std::vector<std::string>{s_builtHelp + "/keywords.html"});

    // An opener that returns false fails at once: Show returns false and the notice has already
    // been given, with no process to collect.
    book.SetOpener([](std::string_view) { return false; });
    EXPECT_FALSE(book.Show(Platform::HelpPage::Contents));
    EXPECT_EQ(told.back(), s_builtHelp + "/index.html");
}

TEST(HelpBook, EveryLinkOfThePagesLeadsToAPageAndAnchorThatExist) {
    constexpr std::string_view marker = "href=\"";
    int links = 0;
    for (const auto& entry : std::filesystem::directory_iterator(s_builtHelp)) {
        if (entry.path().extension() != ".html") {
            continue;
        }
        const std::string text = ReadWholeFile(entry.path().string());
        for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) {
            // Moves past the marker, so the next search starts behind it and cannot find the same
            // link again.
            at += marker.size();
            const std::string href = text.substr(at, text.find('"', at) - at);
            const size_t hash = href.find('#');
            // The link is taken as a file name in the help folder, so a link to an outside address
            // would be looked for there as well and reported as broken.
            const std::string target = ReadWholeFile(s_builtHelp + "/" + href.substr(0, hash));
            ++links;
            EXPECT_FALSE(target.empty()) << entry.path().filename() << " -> " << href;
            if (hash != std::string::npos) {
                EXPECT_NE(target.find("id=\"" + href.substr(hash + 1) + "\""), std::string::npos)
                    << entry.path().filename() << " -> " << href;
            }
        }
    }
    // Guards against a silent pass: with no pages, or with links written in another form, the loop
    // would check nothing.
    EXPECT_GT(links, 100);
}

TEST(HelpBook, TopicMapKeepsOnlyPagesInsideTheFolder) {
    // A folder whose name needs encoding in a URL.
    const ScratchFolder scratch;
    const std::filesystem::path folder = scratch.File("help book #1 %");
    std::filesystem::create_directories(folder);
    // The temporary stream is closed at the end of this statement, so the map is complete on disk
    // before the book reads it. Only topics 10 and 11 survive: a carriage return and extra blanks
    // around the page are tolerated, while paths with folders, hidden files, other extensions,
    // empty or spaced anchors and bad numbers are dropped.
    std::ofstream(folder / Platform::HelpBook::TopicMapFile) << "# notes\n"
                                                                "\n"
                                                                "1 ../outside.html\n"
                                                                "2 /etc/passwd.html\n"
                                                                "3 sub/page.html\n"
                                                                "4 .hidden.html\n"
                                                                "5 page.html#two words\n"
                                                                "6 page.txt\n"
                                                                "7\n"
                                                                "x page.html\n"
                                                                "-8 page.html\n"
                                                                "9 page.html#\n"
                                                                "10 page.html#part-2\r\n"
                                                                "11   other_page.html  \n"
                                                                "10 later.html\n";
    Platform::HelpBook book(folder.string());
    std::vector<int32_t> mapped;
    for (const auto& [topic, page] : book.GetTopics()) {
        mapped.push_back(topic);
    }
    EXPECT_EQ(mapped, (std::vector<int32_t>{10, 11}));
    const std::string base = "file://" + scratch.Path() + "/help%20book%20%231%20%25/";
    EXPECT_EQ(book.GetTopicUrl(10), base + "page.html#part-2"); // the first mapping holds
    EXPECT_EQ(book.GetTopicUrl(11), base + "other_page.html");
    // The line for topic 1 was refused, so the topic counts as unknown and gets the contents page.
    EXPECT_EQ(book.GetTopicUrl(1), base + "index.html");

    // Without a map every topic opens the contents; without the pages nothing opens.
    Platform::HelpBook empty("no help here");
    bool opened = false;
    // The assignment both records the call and yields true, so a false result from Show below
    // cannot come from the opener.
    empty.SetOpener([&opened](std::string_view) { return opened = true; });
    EXPECT_TRUE(empty.GetTopics().empty());
    // A relative folder is made absolute against the current directory, since a file URL needs a
    // full path.
    EXPECT_EQ(empty.GetTopicUrl(118),
              "file://" + std::filesystem::current_path().string() + "/no%20help%20here/index.html");
    EXPECT_FALSE(empty.ShowTopic(118));
    EXPECT_FALSE(empty.Show(Platform::HelpPage::Search));
    EXPECT_FALSE(opened);
}

} // namespace
