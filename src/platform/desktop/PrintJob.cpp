// The print job: the PostScript page, the lp command and its submission.
#include "platform/desktop/PrintJob.h"

#include "platform/system/Diagnostics.h"
#include "platform/system/Process.h"
#include "platform/system/SafeFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Platform {

namespace {

// Regions whose paper is Letter; everywhere else prints on A4.
constexpr const char* s_letterRegions[] = {"US", "CA", "MX", "PR", "PH", "CL", "CO", "VE",
                                           "CR", "GT", "NI", "PA", "SV", "DO", "BZ"};

// Title text goes into a comment line of the document, so only printable ASCII is kept: a line break
// would end the comment and let the rest be read as program text.
std::string CommentText(std::string_view text) {
    std::string out;
    for (char c : text.substr(0, 200)) {
        out += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return out;
}

// ASCII85: every 4 bytes become 5 characters from '!' to 'u', four zero bytes the single 'z', a final
// group of n bytes n + 1 characters, and "~>" ends the data.
class Ascii85Writer {
public:
    // Keeps a reference, so the string must outlive the writer. The column count starts at 0, so
    // the string should end with a line break at this point.
    explicit Ascii85Writer(std::string& sink) : out(sink) {}

    void Put(uint8_t byte) {
        // The first byte ends up in the highest position, the order ASCII85 asks for.
        group = (group << 8) | byte;
        if (++count == 4) {
            Flush(4);
        }
    }

    void Finish() {
        if (count > 0) {
            const int n = count;
            // Zero bytes fill the group so that the digits come out in their usual places, and
            // Flush then writes only n + 1 of them. A lone byte 255 becomes 0xFF000000, whose
            // first two digits are 81 and 81, written as "rr".
            for (int i = n; i < 4; ++i) {
                group <<= 8;
            }
            Flush(n);
        }
        Emit("~>");
        out += '\n';
    }

private:
    void Flush(int bytes) {
        // The short form is for full groups only; a single zero byte left at the end is written as
        // "!!".
        if (bytes == 4 && group == 0) {
            Emit("z");
        } else {
            char digits[5];
            uint32_t value = group;
            // The remainders come lowest digit first, so the array is filled from its end. Five
            // digits are enough, since the largest 32-bit value has 82 as its leading one.
            for (int i = 4; i >= 0; --i) {
                digits[i] = char('!' + value % 85);
                value /= 85;
            }
            Emit(std::string_view(digits, size_t(bytes) + 1));
        }
        group = 0;
        count = 0;
    }

    void Emit(std::string_view text) {
        for (char c : text) {
            out += c;
            // The column carries over from group to group, so a line break may fall inside one;
            // the decoder skips white space.
            if (++column == 76) {
                out += '\n';
                column = 0;
            }
        }
    }

    std::string& out;
    uint32_t group = 0;
    int count = 0;
    int column = 0;
};

void Appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Appendf(std::string& out, const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n > 0) {
        // vsnprintf returns the length the whole text would have had, so it is capped at the 511
        // characters that fit. A negative result adds nothing.
        out.append(line, size_t(std::min(n, int(sizeof line) - 1)));
    }
}

// No value means the program did not start, which callers must tell apart from an exit code that
// reports failure.
std::optional<int> RunAndWait(const std::vector<std::string>& arguments) {
    const ProcessId process = StartProcess(arguments);
    if (process == InvalidProcessId) {
        return std::nullopt;
    }
    return WaitProcess(process);
}

// Writes the document to a scratch file; false (with the file removed) when any write fails.
bool WriteTemporaryFile(const std::string& text, std::string& path) {
    path = CreateScratchFile("print");
    if (path.empty()) {
        return false;
    }
    // The file was already made by CreateScratchFile, so it is opened without O_CREAT, and
    // O_NOFOLLOW refuses a symbolic link in its place.
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    size_t done = 0;
    // write may take only part of the data, so the loop continues from where it stopped. A failed
    // open skips the loop and is caught by the test on closed.
    while (fd >= 0 && done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += size_t(n);
    }
    // close can report a write error that came late, so its failure counts as a failed write.
    const bool closed = fd >= 0 && close(fd) == 0;
    if (done < text.size() || !closed) {
        Logf("SubmitPrintJob: writing %s: %s", path.c_str(), std::strerror(errno));
        unlink(path.c_str());
        return false;
    }
    // From here on the file belongs to the caller, who has to remove it.
    return true;
}

} // namespace

std::string CreateScratchFile(std::string_view stem) {
    const std::string& folder = PrivateTempFolder();
    if (folder.empty()) {
        return {};
    }
    // The folder is joined without a separator, so it must already end in '/'. mkostemp replaces
    // the X characters in this very string, which is why the pattern is returned as the path.
    std::string pattern = folder + std::string(stem) + "-XXXXXX";
    // mkstemp makes the file with mode 0600 and fails rather than open anything already there.
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        Logf("CreateScratchFile: %s", std::strerror(errno));
        return {};
    }
    // Only the new, empty file is wanted here; whoever fills it opens it again by name.
    close(fd);
    return pattern;
}

PageSize PageSizeForLocale(std::string_view locale) {
    // language[_REGION][.codeset][@modifier]
    const size_t underscore = locale.find('_');
    // Two characters must follow the underscore: "en_US.UTF-8" gives the region US, while "C" and
    // "en_U" fall back to A4.
    if (underscore == std::string_view::npos || locale.size() < underscore + 3) {
        return A4Page;
    }
    const std::string_view region = locale.substr(underscore + 1, 2);
    for (const char* letter : s_letterRegions) {
        if (region == letter) {
            return LetterPage;
        }
    }
    return A4Page;
}

PageSize PageSizeForUser() {
    // This is the usual order of precedence for locale variables. The first one that is not empty
    // decides, even when it names no region and so leads to A4.
    for (const char* name : {"LC_ALL", "LC_PAPER", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return PageSizeForLocale(value);
        }
    }
    return A4Page;
}

PagePlacement PlaceOnPage(int imageWidth, int imageHeight, const PageSize& page) {
    const double areaWidth = page.width - 2.0 * PageMargin;
    const double areaHeight = page.height - 2.0 * PageMargin;
    if (imageWidth <= 0 || imageHeight <= 0 || areaWidth <= 0.0 || areaHeight <= 0.0) {
        // BuildPostScriptPage takes a placement without width to mean that there is nothing to
        // print.
        return {};
    }
    // The smaller ratio keeps the proportions and fits both sides. For an area of 500 by 700, a
    // picture of 1000 by 700 has the ratios 0.5 and 1 and is placed at 500 by 350. Small pictures
    // are enlarged in the same way.
    const double scale = std::min(areaWidth / imageWidth, areaHeight / imageHeight);
    PagePlacement placement;
    placement.width = imageWidth * scale;
    placement.height = imageHeight * scale;
    placement.x = (page.width - placement.width) / 2.0;
    placement.y = (page.height - placement.height) / 2.0;
    return placement;
}

std::string BuildPostScriptPage(const Bitmap& picture, const PageSize& page, std::string_view title) {
    const PagePlacement at = PlaceOnPage(picture.Width(), picture.Height(), page);
    if (at.width <= 0.0) {
        Logf("BuildPostScriptPage: nothing to print");
        return {};
    }
    const int w = picture.Width();
    const int h = picture.Height();
    std::string out;
    // Three bytes a pixel become at most 3.75 characters, or about 3.8 with the line breaks, so 4
    // a pixel avoids growing the string; the rest is for the text around the data.
    out.reserve(size_t(w) * size_t(h) * 4 + 1024);
    out += "%!PS-Adobe-3.0\n";
    out += "%%Creator: Quillmere\n";
    out += "%%Title: " + CommentText(title) + "\n";
    out += "%%LanguageLevel: 2\n";
    out += "%%Pages: 1\n";
    // Rounded outwards, down at the lower left and up at the upper right, so that the whole-number
    // box encloses the picture.
    Appendf(out, "%%%%BoundingBox: %d %d %d %d\n", int(std::floor(at.x)), int(std::floor(at.y)),
            int(std::ceil(at.x + at.width)), int(std::ceil(at.y + at.height)));
    Appendf(out, "%%%%HiResBoundingBox: %.2f %.2f %.2f %.2f\n", at.x, at.y, at.x + at.width, at.y + at.height);
    Appendf(out, "%%%%DocumentMedia: Plain %g %g 0 () ()\n", page.width, page.height);
    out += "%%EndComments\n";
    out += "%%BeginSetup\n";
    Appendf(out, "<< /PageSize [%g %g] >> setpagedevice\n", page.width, page.height);
    out += "%%EndSetup\n";
    out += "%%Page: 1 1\n";
    out += "gsave\n";
    // The translation has to come before the scaling, or the offsets would be multiplied by the
    // picture's size. Together they map the unit square onto the placement.
    Appendf(out, "%.2f %.2f translate\n", at.x, at.y);
    Appendf(out, "%.2f %.2f scale\n", at.width, at.height);
    out += "/DeviceRGB setcolorspace\n";
    // The image matrix turns the picture's top row first order into the page's bottom-up unit square.
    Appendf(out,
            "<< /ImageType 1 /Width %d /Height %d /BitsPerComponent 8 /Decode [0 1 0 1 0 1]\n"
            "   /ImageMatrix [%d 0 0 %d 0 %d] /DataSource currentfile /ASCII85Decode filter >> image\n",
            w, h, w, -h, h);
    // The image operator reads its data from the document itself, so the encoded bytes must follow
    // its line directly.
    Ascii85Writer data(out);
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = picture.Row(y);
        for (int x = 0; x < w; ++x) {
            // Red, green and blue go out in this order with no padding at the end of a row,
            // matching 8 bits a component in DeviceRGB.
            data.Put(uint8_t(RedOf(row[x])));
            data.Put(uint8_t(GreenOf(row[x])));
            data.Put(uint8_t(BlueOf(row[x])));
        }
    }
    // Writes the bytes still waiting in an unfinished group and the end mark, so it must come
    // before any further PostScript.
    data.Finish();
    out += "grestore\n";
    out += "showpage\n";
    out += "%%Trailer\n";
    out += "%%EOF\n";
    return out;
}

std::vector<std::string> BuildPrintCommand(const PrintOptions& options, const std::string& file, std::string* reason) {
    // Every refusal returns an empty vector, which callers recognise with empty(), as an accepted
    // command holds at least "lp".
    auto refuse = [reason](const char* why) {
        Logf("BuildPrintCommand: %s", why);
        if (reason != nullptr) {
            *reason = why;
        }
        return std::vector<std::string>{};
    };
    // lp would read a name beginning with '-' as another option, whatever stands before it.
    if (!options.printer.empty() && options.printer[0] == '-') {
        return refuse("the printer name begins with '-'");
    }
    if (options.copies < 1 || options.copies > 999) {
        return refuse("the number of copies is out of range");
    }
    if (file.empty() || file[0] != '/') {
        return refuse("the document is not an absolute path");
    }
    std::vector<std::string> command{"lp"};
    // Without -d, lp uses the user's default printer.
    if (!options.printer.empty()) {
        command.insert(command.end(), {"-d", options.printer});
    }
    // Each value is an argument of its own, so blanks in a title need no quoting.
    command.insert(command.end(), {"-t", options.title.empty() ? std::string("Quillmere") : options.title});
    // One copy is what lp prints unasked. Two copies on a printer "office" give lp -d office -t
    // TITLE -n 2 FILE.
    if (options.copies > 1) {
        command.insert(command.end(), {"-n", std::to_string(options.copies)});
    }
    command.push_back(file);
    return command;
}

PrintResult SubmitPrintJob(const Bitmap& picture, const PrintOptions& options, const PrintSpawner& spawner) {
    // Checked before anything is written, with a path of the right shape.
    if (BuildPrintCommand(options, "/").empty()) {
        return PrintResult::BadOptions;
    }
    const std::string document = BuildPostScriptPage(picture, options.page, options.title);
    std::string path;
    // An empty document, from a picture that cannot be placed, is reported in the same way as a
    // failed write.
    if (document.empty() || !WriteTemporaryFile(document, path)) {
        return PrintResult::WriteFailed;
    }
    const std::optional<int> exitCode =
        spawner ? spawner(BuildPrintCommand(options, path)) : RunAndWait(BuildPrintCommand(options, path));
    // The exit code means that the command has ended, so the file is removed whatever the outcome.
    // A spawner must therefore not return while its command still needs the file.
    unlink(path.c_str());
    if (!exitCode) {
        Logf("SubmitPrintJob: lp could not be started");
        return PrintResult::NoPrintService;
    }
    if (*exitCode != 0) {
        Logf("SubmitPrintJob: lp ended with %d", *exitCode);
        return PrintResult::Refused;
    }
    return PrintResult::Submitted;
}

} // namespace Platform
