// The desktop's shell services: opening a document, a folder or a web page in the application the user
// chose for it, and composing a mail with an attachment in the user's mail program.
//
// Contract: both go through the freedesktop helpers (xdg-open, xdg-email, found on PATH) with argument
// vectors, so no text given here reaches a shell; a file of a known type can also go straight to the
// desktop's application for that type. A text that the helper would take for one of its own
// options is never passed as it stands: relative paths are made absolute, and mail fields travel as the
// values of their options. Failures are logged and reported by the result.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace Platform {

// Opens a path (a document or a folder; relative paths are taken from the current folder) or a URL (a
// text that begins with a scheme such as "https:" or "file:"). Returns once the helper has started, true
// when it did; it does not wait for the application, which may run long after. When the helper ends,
// done (when given) learns whether it handed the target over: it fails where no application can show
// it, a URL with no web browser for instance.
bool ShellOpen(std::string_view target, std::function<void(bool opened)> done = {});

// What came of asking for a file to be opened with the desktop's application for its type.
enum class OpenWithResult {
    Started,       // the application has started with the file
    NoApplication, // the desktop has none set up for the type that this program can start
    NotStarted,    // it has one, but it could not be started
};

// Opens a file with the application the desktop has set up for the file's type (a MIME type such as
// "video/x-msvideo"): the desktop is asked which one it is (xdg-mime), and the application is started
// from its desktop entry with an argument vector. Nothing else is ever given the file, so it never lands
// in a program that merely takes anything (a text browser, say). done, when given, learns whether the
// application ended well once it ends.
OpenWithResult OpenWithDefaultApplication(std::string_view path, std::string_view mimeType,
                                          std::function<void(bool opened)> done = {});

struct MailMessage {
    std::string recipient;  // a mail address, name@host; empty leaves the choice to the user
    std::string subject;    // may be empty
    std::string body;       // may be empty; newlines are kept
    std::string attachment; // path of an existing file, or empty
};

// Opens a new mail in the user's mail program, ready for the user to send. Waits until the helper is
// done and returns true when it reports that the mail was handed over.
bool ComposeMail(const MailMessage& mail);

// A host path as a file: URL. Letters, digits, "-._~" and the separators stand as they are; every other
// byte (spaces, '#', '?', '%', non-ASCII) is percent-encoded so that it stays part of the path.
std::string FileUrl(std::string_view absolutePath);

// An address on a domain reserved for examples and tests (".example", ".invalid", ".test", example.com
// and its like) names no real site or mailbox: a built-in address that an installation has not set yet.
// Web addresses ("https://host/...") and mail addresses ("name@host", also after "smtp:" or "mailto:")
// are both understood.
bool IsPlaceholderAddress(std::string_view address);

} // namespace Platform
