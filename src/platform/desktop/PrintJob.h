// A print job: one picture laid on one page, written as a PostScript document by our own code and handed
// to the print service (CUPS) through its lp tool, run from an argument vector and never a shell.
#pragma once

#include "platform/window/Bitmap.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// A paper size in PostScript points (1/72 inch), portrait.
struct PageSize {
    double width = 0.0;
    double height = 0.0;
};
constexpr PageSize A4Page{595.0, 842.0};
constexpr PageSize LetterPage{612.0, 792.0};

// The white border kept on every side, since few printers reach the edge of the paper.
constexpr double PageMargin = 36.0;

// Letter where the locale's region uses it (the Americas that do, the Philippines), A4 elsewhere. The
// locale is a name such as "en_US.UTF-8"; PageSizeForUser reads LC_ALL, LC_PAPER and LANG in that order.
PageSize PageSizeForLocale(std::string_view locale);
PageSize PageSizeForUser();

// Where the picture lands on the page, in points from the lower left corner: the largest size of its
// shape that fits inside the margins, centred.
struct PagePlacement {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};
PagePlacement PlaceOnPage(int imageWidth, int imageHeight, const PageSize& page);

// The one-page PostScript (level 2) document of the picture: its colours as 8-bit RGB through the image
// operator in ASCII85, alpha ignored. Empty for an empty picture.
std::string BuildPostScriptPage(const Bitmap& picture, const PageSize& page, std::string_view title);

struct PrintOptions {
    std::string printer; // a name the print service listed; empty for the service's default
    int copies = 1;
    std::string title; // what the print queue shows
    PageSize page = PageSizeForUser();
};

// The lp command that prints the file; empty when the options cannot be passed safely (a printer name
// that would read as an option, no copies), with the reason.
std::vector<std::string> BuildPrintCommand(const PrintOptions& options, const std::string& file,
                                           std::string* reason = nullptr);

enum class PrintResult {
    Submitted,
    NoPrintService, // lp is not installed
    BadOptions,     // refused before anything ran
    WriteFailed,    // the document could not be written
    Refused,        // lp ran and reported a failure
};

// Runs a program from its argument vector and waits for it: its exit code, or nothing when it could not
// be started. Tests inject one so that no job ever reaches a real printer.
using PrintSpawner = std::function<std::optional<int>(const std::vector<std::string>& arguments)>;

// A new empty file that only this user can read, in the program's private temporary folder under a name
// nobody can predict (the stem, then random letters); its path, or empty when none could be made.
std::string CreateScratchFile(std::string_view stem);

// Writes the page into a private temporary file, runs lp on it (through the spawner when one is given)
// and removes the file again; lp has copied it to the spool by the time it exits.
PrintResult SubmitPrintJob(const Bitmap& picture, const PrintOptions& options, const PrintSpawner& spawner = {});

} // namespace Platform
