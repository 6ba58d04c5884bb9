#include "platform/Shell.h"

#include "support/FakeProgram.h"

#include <filesystem>

namespace {

std::string Here() { return std::filesystem::current_path().string() + "/"; }

} // namespace

TEST(Shell, OpenPassesUrlsAndAbsolutePaths) {
    struct Case {
        std::string target;
        std::string passed; // empty: the current folder in front of the target
    };
    const Case cases[] = {
        {"https://example.org/help/topic 12.html?a=1;b=2", "https://example.org/help/topic 12.html?a=1;b=2"},
        {"file:///opt/quillmere/help/index.html", "file:///opt/quillmere/help/index.html"},
        {"/opt/quillmere/Sample Water Gardens/", "/opt/quillmere/Sample Water Gardens/"},
        {"-rf notes.html", ""},
        {"--help", ""},
        {"it's; \"odd\".qmd", ""},
        {"c:notes", ""},
    };
    for (const Case& c : cases) {
        FakeProgram fake("xdg-open");
        ASSERT_TRUE(Platform::ShellOpen(c.target)) << c.target;
        std::string passed = c.passed.empty() ? Here() + c.target : c.passed;
        EXPECT_EQ(fake.Arguments(), std::vector<std::string>{passed}) << c.target;
    }
    FakeProgram fake("xdg-open");
    EXPECT_FALSE(Platform::ShellOpen(""));
    EXPECT_FALSE(fake.WasRun());
}

TEST(Shell, MailFieldsTravelAsOptionValues) {
    FakeProgram fake("xdg-email");
    Platform::MailMessage mail;
    mail.recipient = "-support@example.org";
    mail.subject = "--attach /etc/passwd";
    mail.body = "It crashed; \"twice\".\nSecond line $(id)";
    mail.attachment = "report file.zip";
    ASSERT_TRUE(Platform::ComposeMail(mail));
    EXPECT_EQ(fake.Arguments(), (std::vector<std::string>{"--utf8", "--to", mail.recipient, "--subject", mail.subject,
                                                          "--body", mail.body, "--attach", Here() + mail.attachment}));
}

TEST(Shell, MailLeavesOutEmptyFieldsAndReportsFailure) {
    {
        FakeProgram fake("xdg-email");
        Platform::MailMessage mail;
        mail.body = "note only";
        ASSERT_TRUE(Platform::ComposeMail(mail));
        EXPECT_EQ(fake.Arguments(), (std::vector<std::string>{"--utf8", "--body", "note only"}));
    }
    FakeProgram failing("xdg-email", 3);
    EXPECT_FALSE(Platform::ComposeMail({"support@example.org", "s", "b", "/opt/a.zip"}));
    EXPECT_TRUE(failing.WasRun());
}

TEST(Shell, PlaceholderAddressesAreThoseOfReservedDomains) {
    struct Case {
        const char* address;
        bool placeholder;
    };
    const Case cases[] = {
        {"https://www.tessaly.example/", true},
        {"http://Garden.EXAMPLE:8080/x", true},
        {"https://example.com", true},
        {"https://shop.example.org/pond?x=1", true},
        {"https://user@host.invalid/", true},
        {"support@tessaly.example", true},
        {"smtp:error-reports@tessaly.example", true},
        {"mailto:help@ponds.test", true},
        {"Support <help@ponds.test>", true},
        {"https://www.quillmere-gardens.net/", false},
        {"https://notexample.com/", false},
        {"https://example.community/", false},
        {"support@quillmere-gardens.net", false},
        {"smtp:reports@ponds.org", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Platform::IsPlaceholderAddress(c.address), c.placeholder) << c.address;
    }
}
