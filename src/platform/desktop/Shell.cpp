/*
 * Turns requests to open a target or write a mail into argument vectors for the desktop's helper
 * programs, and recognises addresses on reserved domains. Paths are made absolute before they
 * enter a command, so a file name cannot pass for an option. Opening is asynchronous: the process
 * is started detached and its exit code reaches the caller's callback later, whereas composing a
 * mail blocks until the helper ends. Opening by type first asks the desktop for an application,
 * then builds the command from that application's entry. Nothing is shared between calls.
 */
#include "platform/desktop/Shell.h"

#include "platform/desktop/DesktopEntry.h"
#include "platform/system/Diagnostics.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Process.h"

#include <cctype>
#include <vector>

namespace Platform {

namespace {

// True for a URL: a scheme of two or more letters, digits, '+', '-' or '.', starting with a letter and
// followed by ':'. Two letters at least, so that a path such as "c:notes" is not taken for one.
bool HasScheme(std::string_view text) {
    size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon < 2) {
        return false;
    }
    for (size_t i = 0; i < colon; ++i) {
        char c = text[i];
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!(letter || (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))) {
            return false;
        }
    }
    return true;
}

// An absolute form of a path, which can never begin with '-' and so never reads as an option.
std::string AbsolutePath(std::string_view path) {
    if (!path.empty() && path.front() == '/') {
        return std::string(path);
    }
    // With "/home" as the current folder, "-x" becomes "/home/-x". An empty result means the
    // folder is unknown, which callers must check; an empty path yields the folder itself, so they
    // test for that separately.
    std::string folder = GetCurrentDirectory();
    if (folder.empty()) {
        return {};
    }
    return folder + (folder.back() == '/' ? "" : "/") + std::string(path);
}

} // namespace

bool ShellOpen(std::string_view target, std::function<void(bool opened)> done) {
    if (target.empty()) {
        Logf("ShellOpen: nothing to open");
        return false;
    }
    // Neither form can begin with '-': a scheme starts with a letter and an absolute path with
    // '/'.
    std::string argument = HasScheme(target) ? std::string(target) : AbsolutePath(target);
    if (argument.empty()) {
        Logf("ShellOpen: no current folder for %.*s", int(target.size()), target.data());
        return false;
    }
    std::function<void(int)> ended;
    if (done) {
        // The callback may run after this function has returned, so it owns copies of what it
        // uses; argument is copied, not moved, because the command below still needs it.
        ended = [argument, done = std::move(done)](int code) {
            if (code != 0) {
                Logf("ShellOpen: xdg-open could not open %s (it ended with %d)", argument.c_str(), code);
            }
            done(code == 0);
        };
    }
    return StartDetachedProcess({"xdg-open", argument}, std::move(ended));
}

OpenWithResult OpenWithDefaultApplication(std::string_view path, std::string_view mimeType,
                                          std::function<void(bool opened)> done) {
    const std::string file = AbsolutePath(path);
    // The path is tested as well as the result, since an empty path would otherwise turn into the
    // current folder.
    if (path.empty() || file.empty()) {
        Logf("OpenWithDefaultApplication: no file to open");
        return OpenWithResult::NotStarted;
    }
    // The desktop's answer is the id of the application's entry, or nothing.
    std::string answer;
    const int code = RunForOutput({"xdg-mime", "query", "default", std::string(mimeType)}, answer, 4096, 10000);
    // Keeps the first line, or the whole answer when it has no newline; "viewer.desktop \n" ends
    // up as "viewer.desktop" after the trimming below.
    answer = answer.substr(0, answer.find('\n'));
    while (!answer.empty() && (answer.back() == ' ' || answer.back() == '\r' || answer.back() == '\t')) {
        answer.pop_back();
    }
    if (code != 0 || answer.empty()) {
        Logf("OpenWithDefaultApplication: the desktop has no application for %.*s", int(mimeType.size()),
             mimeType.data());
        return OpenWithResult::NoApplication;
    }
    // An absolute path to an entry is used directly; anything else is looked up as an id.
    const std::string entry = answer.front() == '/' && answer.ends_with(".desktop") ? answer : FindDesktopEntry(answer);
    std::string text;
    DesktopApplication application;
    std::string reason = "its entry cannot be found";
    // The order matters: each step needs the result of the one before. A missing or unreadable
    // entry leaves the reason at its initial text, as the parser that can replace it has not run.
    if (entry.empty() || !ReadRegularFile(entry, text) || !ParseDesktopEntry(text, application, &reason)) {
        Logf("OpenWithDefaultApplication: the application %s for %.*s cannot be started: %s", answer.c_str(),
             int(mimeType.size()), mimeType.data(), reason.c_str());
        return OpenWithResult::NoApplication;
    }
    std::function<void(int)> ended;
    if (done) {
        ended = [answer, file, done = std::move(done)](int exitCode) {
            if (exitCode != 0) {
                Logf("OpenWithDefaultApplication: %s ended with %d for %s", answer.c_str(), exitCode, file.c_str());
            }
            done(exitCode == 0);
        };
    }
    return StartDetachedProcess(CommandToOpen(application, file), std::move(ended)) ? OpenWithResult::Started
                                                                                    : OpenWithResult::NotStarted;
}

bool ComposeMail(const MailMessage& mail) {
    // xdg-email takes the values of --to, --subject, --body and --attach as they come, whatever their
    // first character, but refuses an empty value; a bare address, by contrast, would be read as an
    // option when it began with '-' and as a whole mailto: URL when it began with "mailto:".
    std::vector<std::string> arguments = {"xdg-email", "--utf8"};
    if (!mail.recipient.empty()) {
        arguments.insert(arguments.end(), {"--to", mail.recipient});
    }
    if (!mail.subject.empty()) {
        arguments.insert(arguments.end(), {"--subject", mail.subject});
    }
    if (!mail.body.empty()) {
        arguments.insert(arguments.end(), {"--body", mail.body});
    }
    if (!mail.attachment.empty()) {
        // Resolved before the helper starts, so an unknown current folder ends the call without
        // opening a mail lacking its attachment.
        std::string attachment = AbsolutePath(mail.attachment);
        if (attachment.empty()) {
            Logf("ComposeMail: no current folder for %s", mail.attachment.c_str());
            return false;
        }
        arguments.insert(arguments.end(), {"--attach", attachment});
    }
    ProcessId process = StartProcess(arguments);
    if (process == InvalidProcessId) {
        return false;
    }
    int code = WaitProcess(process);
    if (code != 0) {
        Logf("ComposeMail: xdg-email ended with %d", code);
        return false;
    }
    return true;
}

std::string FileUrl(std::string_view absolutePath) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded = "file://";
    for (const char c : absolutePath) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '~' || c == '/';
        if (plain) {
            encoded += c;
        } else {
            // Plain char may be signed, and a negative value would index outside the digits. Byte
            // 0xC3 splits into 12 and 3, giving "%C3".
            const auto byte = static_cast<unsigned char>(c);
            encoded += '%';
            encoded += digits[byte >> 4];
            encoded += digits[byte & 15];
        }
    }
    return encoded;
}

// Reduces the address to a lower-case host name, then compares it with the reserved names on whole
// labels. An empty address is not a placeholder.
bool IsPlaceholderAddress(std::string_view address) {
    std::string_view host = address;
    if (const size_t start = host.find("://"); start != std::string_view::npos) {
        host.remove_prefix(start + 3);
        host = host.substr(0, host.find_first_of("/:?#"));
        host = host.substr(host.find('@') == std::string_view::npos ? 0 : host.find('@') + 1);
    } else {
        host = host.substr(host.find('@') == std::string_view::npos ? 0 : host.find('@') + 1);
        host = host.substr(0, host.find_first_of(">?"));
    }
    std::string lower(host);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // A fully qualified name may end in a dot, so "example.com." has to match as well.
    while (!lower.empty() && lower.back() == '.') {
        lower.pop_back();
    }
    for (const std::string_view reserved : {".example", ".invalid", ".test", ".localhost"}) {
        // The leading dot keeps "contest" from matching ".test"; the second test accepts the bare
        // name, such as "localhost".
        if (lower.ends_with(reserved) || lower == reserved.substr(1)) {
            return true;
        }
    }
    for (const std::string_view reserved : {"example.com", "example.org", "example.net"}) {
        if (lower == reserved || lower.ends_with("." + std::string(reserved))) {
            return true;
        }
    }
    return false;
}

} // namespace Platform
