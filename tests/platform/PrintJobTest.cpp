// The print job: the PostScript page (its header, bounding box and image placement), the lp command and
// the submission through an injected spawner, so that no job reaches a real printer.
#include "platform/desktop/PrintJob.h"

#include "support/FakeProgram.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

using namespace Platform;

namespace {

// The numbers after a line's keyword, e.g. "%%BoundingBox:" or the line that ends in "translate".
std::vector<double> NumbersOf(const std::string& document, const std::string& keyword, bool keywordFirst = true) {
    std::istringstream lines(document);
    std::string line;
    while (std::getline(lines, line)) {
        // A keyword at the end must close the line exactly; one at the start is compared as a
        // prefix.
        const bool match = keywordFirst ? line.rfind(keyword, 0) == 0
                                        : line.size() >= keyword.size() &&
                                              line.compare(line.size() - keyword.size(), keyword.size(), keyword) == 0;
        if (!match) {
            continue;
        }
        std::istringstream words(keywordFirst ? line.substr(keyword.size())
                                              : line.substr(0, line.size() - keyword.size()));
        std::vector<double> numbers;
        double value = 0;
        // Reading stops at the first word that is no number, so "612 792] ..." after the keyword
        // gives 612 and 792.
        while (words >> value) {
            numbers.push_back(value);
        }
        // The first matching line decides, even when no numbers were found on it.
        return numbers;
    }
    return {};
}

// Decodes the ASCII85 data that follows the image operator.
std::string ImageData(const std::string& document) {
    size_t start = document.find(">> image\n");
    size_t end = document.find("~>", start);
    if (start == std::string::npos || end == std::string::npos) {
        return {};
    }
    std::string bytes;
    uint32_t group = 0;
    int count = 0;
    // The marker searched for is 9 characters long, so the data starts right after its line break.
    for (size_t i = start + 9; i < end; ++i) {
        const char c = document[i];
        if (c == '\n') {
            continue;
        }
        // A 'z' stands alone for four zero bytes and takes no part in the count of five.
        if (c == 'z') {
            bytes.append(4, '\0');
            continue;
        }
        // Five characters from '!' upwards are the base 85 digits of one 32-bit number, the
        // highest digit first.
        group = group * 85 + uint32_t(c - '!');
        if (++count == 5) {
            // The number is taken apart from its top byte down, which restores the order of the
            // stream.
            for (int k = 3; k >= 0; --k) {
                bytes += char((group >> (8 * k)) & 0xFF);
            }
            group = 0;
            count = 0;
        }
    }
    // A short last group of n characters carries n - 1 bytes. It is filled up with the highest
    // digit, 84, so that the bytes kept come out right despite the missing digits. With 3
    // characters, kept is 2 and the loop takes k = 3 and 2, the top two bytes.
    if (count > 0) {
        const int kept = count - 1;
        for (int k = count; k < 5; ++k) {
            group = group * 85 + 84;
        }
        for (int k = 3; k >= 4 - kept; --k) {
            bytes += char((group >> (8 * k)) & 0xFF);
        }
    }
    return bytes;
}

// A picture size and page with the placement expected on it: x and y are compared with the
// operands of translate, w and h with those of scale, in points from the lower left corner of the
// page.
struct PlacementCase {
    int width;
    int height;
    PageSize page;
    double x, y, w, h;
};

class PrintJobPlacement : public testing::TestWithParam<PlacementCase> {};

// Compares the translate and scale operands with the worked values of the case. For 800 x 400 on
// A4 the factor is 523 / 800, which gives a height of 261.5, and the rest of the 770 points is
// halved: 36 + (770 - 261.5) / 2 = 290.25.
TEST_P(PrintJobPlacement, FitsThePrintableAreaKeepingTheShape) {
    const PlacementCase& c = GetParam();
    const std::string document = BuildPostScriptPage(Bitmap(c.width, c.height, 0xFF102030), c.page, "Garden");
    // The leading space is part of the keyword, so the operator must stand as a word of its own at
    // the end of the line.
    const std::vector<double> translate = NumbersOf(document, " translate", false);
    const std::vector<double> scale = NumbersOf(document, " scale", false);
    ASSERT_EQ(translate.size(), 2u);
    ASSERT_EQ(scale.size(), 2u);
    EXPECT_NEAR(translate[0], c.x, 0.01);
    EXPECT_NEAR(translate[1], c.y, 0.01);
    EXPECT_NEAR(scale[0], c.w, 0.01);
    EXPECT_NEAR(scale[1], c.h, 0.01);
    // Checked apart from the absolute sizes, since a stretched picture would show here first as a
    // wrong ratio.
    EXPECT_NEAR(scale[0] / scale[1], double(c.width) / c.height, 0.001);
    const std::vector<double> box = NumbersOf(document, "%%BoundingBox:");
    ASSERT_EQ(box.size(), 4u);
    // The box must enclose the whole picture, yet may pass the margins by no more than one point,
    // which leaves room for rounding outwards to whole numbers.
    EXPECT_LE(box[0], c.x);
    EXPECT_LE(box[1], c.y);
    EXPECT_GE(box[2], c.x + c.w);
    EXPECT_GE(box[3], c.y + c.h);
    EXPECT_GE(box[0], PageMargin - 1);
    EXPECT_LE(box[2], c.page.width - PageMargin + 1);
    EXPECT_LE(box[3], c.page.height - PageMargin + 1);
}

// A4 leaves 523 x 770 points inside the margins, Letter 540 x 720.
INSTANTIATE_TEST_SUITE_P(PrintJob, PrintJobPlacement,
                         testing::Values(
                             // Wide: the width fills, the height centres.
                             PlacementCase{800, 400, A4Page, 36.0, 290.25, 523.0, 261.5},
                             // Tall: the height fills, the width centres.
                             PlacementCase{300, 900, A4Page, 169.17, 36.0, 256.67, 770.0},
                             PlacementCase{640, 480, LetterPage, 36.0, 193.5, 540.0, 405.0},
                             PlacementCase{1, 1, LetterPage, 36.0, 126.0, 540.0, 540.0}));

// Six different pixels make mistakes in row order, channel order or alpha visible in the decoded
// data. Their 18 bytes are four full groups and a rest of two bytes, so the short last group of
// the decoder is used as well.
TEST(PrintJob, PageHeaderImageAndData) {
    Bitmap picture(3, 2, 0);
    const uint32_t pixels[6] = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF, 0xFF123456};
    for (int i = 0; i < 6; ++i) {
        picture.SetPixel(i % 3, i / 3, pixels[i]);
    }
    // Left as it is, the title would put a %%EOF comment at the start of a line and so end the
    // document early for a reader of its structure.
    const std::string document = BuildPostScriptPage(picture, LetterPage, "Pond\n%%EOF showpage");
    EXPECT_EQ(document.rfind("%!PS-Adobe-3.0\n", 0), 0u);
    EXPECT_NE(document.find("\n%%LanguageLevel: 2\n"), std::string::npos);
    EXPECT_NE(document.find("\n%%Pages: 1\n"), std::string::npos);
    // A line break in the title cannot start a line of its own.
    EXPECT_NE(document.find("\n%%Title: Pond?%%EOF showpage\n"), std::string::npos);
    EXPECT_EQ(NumbersOf(document, "<< /PageSize ["), (std::vector<double>{612, 792}));
    EXPECT_EQ(NumbersOf(document, "<< /ImageType 1 /Width").front(), 3);
    EXPECT_NE(document.find("/Height 2 /BitsPerComponent 8"), std::string::npos);
    // The negative height turns the picture over: the top of the unit square, y = 1, maps to -2 +
    // 2 = 0, the first row of the data.
    EXPECT_NE(document.find("/ImageMatrix [3 0 0 -2 0 2]"), std::string::npos);
    EXPECT_EQ(document.substr(document.size() - 6), "%%EOF\n");
    // Top row first, RGB, alpha dropped.
    EXPECT_EQ(ImageData(document), std::string("\x00\x00\x00\xFF\x00\x00\x00\xFF\x00"
                                               "\x00\x00\xFF\xFF\xFF\xFF\x12\x34\x56",
                                               18));
    // A bitmap without pixels gives no document at all, not an empty page.
    EXPECT_TRUE(BuildPostScriptPage(Bitmap(), A4Page, "").empty());
}

// The region decides, not the language: en_US and en_GB differ, and fr_CA gets Letter. Names
// without a region, such as "C" or the empty one, fall back to A4.
TEST(PrintJob, LetterOrA4ByRegion) {
    EXPECT_EQ(PageSizeForLocale("en_US.UTF-8").width, LetterPage.width);
    EXPECT_EQ(PageSizeForLocale("fr_CA").width, LetterPage.width);
    EXPECT_EQ(PageSizeForLocale("en_GB.UTF-8").width, A4Page.width);
    EXPECT_EQ(PageSizeForLocale("de_DE@euro").width, A4Page.width);
    EXPECT_EQ(PageSizeForLocale("C").width, A4Page.width);
    EXPECT_EQ(PageSizeForLocale("").width, A4Page.width);
}

// The command is a list of arguments, so the semicolon and spaces in the title stay inside one
// element. A title may begin with '-' because it follows -t as its value, while a printer or file
// beginning so is refused, and an empty list is the sign of refusal.
TEST(PrintJob, CommandPassesNamesAsValuesAndRefusesOptionLikeOnes) {
    PrintOptions options;
    options.printer = "Office Laser";
    options.title = "-my garden; rm -rf ~";
    options.copies = 2;
    EXPECT_EQ(BuildPrintCommand(options, "/run/q/print-1"),
              (std::vector<std::string>{"lp", "-d", "Office Laser", "-t", "-my garden; rm -rf ~", "-n", "2",
                                        "/run/q/print-1"}));
    // Without a printer -d is left out, and a single copy needs no -n.
    options.printer.clear();
    options.copies = 1;
    EXPECT_EQ(BuildPrintCommand(options, "/f"), (std::vector<std::string>{"lp", "-t", "-my garden; rm -rf ~", "/f"}));

    std::string reason;
    options.printer = "-x";
    EXPECT_TRUE(BuildPrintCommand(options, "/f", &reason).empty());
    EXPECT_NE(reason.find("'-'"), std::string::npos);
    options.printer = "Office";
    options.copies = 0;
    EXPECT_TRUE(BuildPrintCommand(options, "/f").empty());
    options.copies = 1;
    // The file is the last, bare argument, where a leading '-' would make it look like an option.
    EXPECT_TRUE(BuildPrintCommand(options, "-f").empty());
}

// The injected spawner reads the file and its mode during the call, because the file is gone once
// SubmitPrintJob returns. What the spawner returns chooses the result: 0 is a submitted job,
// another exit code a refusal, and no value means that lp could not be started.
TEST(PrintJob, SubmitHandsLpAPrivateFileAndRemovesIt) {
    PrintOptions options;
    options.printer = "Office";
    options.title = "Garden";
    std::vector<std::string> seen;
    std::string written;
    mode_t mode = 0;
    auto spawner = [&](const std::vector<std::string>& arguments) -> std::optional<int> {
        seen = arguments;
        std::ifstream file(arguments.back(), std::ios::binary);
        written.assign(std::istreambuf_iterator<char>(file), {});
        struct stat info {};
        stat(arguments.back().c_str(), &info);
        mode = info.st_mode & 0777;
        return 0;
    };
    EXPECT_EQ(SubmitPrintJob(Bitmap(4, 4, 0xFFFFFFFF), options, spawner), PrintResult::Submitted);
    // The six are lp, -d, the printer, -t, the title and the file; one copy adds nothing.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[2], "Office");
    EXPECT_EQ(written.rfind("%!PS-Adobe-3.0", 0), 0u);
    // Only the owner may read or write the picture while it waits for lp.
    EXPECT_EQ(mode, 0600u);
    struct stat gone {};
    EXPECT_NE(stat(seen.back().c_str(), &gone), 0);

    auto failing = [](const std::vector<std::string>&) -> std::optional<int> { return 1; };
    EXPECT_EQ(SubmitPrintJob(Bitmap(4, 4), options, failing), PrintResult::Refused);
    auto missing = [](const std::vector<std::string>&) -> std::optional<int> { return std::nullopt; };
    EXPECT_EQ(SubmitPrintJob(Bitmap(4, 4), options, missing), PrintResult::NoPrintService);
    // Counts the calls to show that bad options and an empty picture are turned down before a
    // program is run.
    int calls = 0;
    auto counting = [&](const std::vector<std::string>&) -> std::optional<int> {
        ++calls;
        return 0;
    };
    options.printer = "-x";
    EXPECT_EQ(SubmitPrintJob(Bitmap(4, 4), options, counting), PrintResult::BadOptions);
    options.printer = "Office";
    EXPECT_EQ(SubmitPrintJob(Bitmap(), options, counting), PrintResult::WriteFailed);
    EXPECT_EQ(calls, 0);
}

// Goes without an injected spawner, so the default one has to find the fake lp by its name.
TEST(PrintJob, SubmitRunsTheLpOnThePath) {
    PrintOptions options;
    options.printer = "Office";
    options.title = "Garden";
    {
        // The inner block ends this fake before another of the same name is made below.
        FakeProgram lp("lp");
        EXPECT_EQ(SubmitPrintJob(Bitmap(2, 2), options), PrintResult::Submitted);
        const std::vector<std::string> arguments = lp.Arguments();
        // The recorded arguments leave out the program's name, so there are five here and the
        // printer is at index 1, not 2.
        ASSERT_EQ(arguments.size(), 5u);
        EXPECT_EQ(arguments[1], "Office");
        EXPECT_EQ(arguments[3], "Garden");
    }
    FakeProgram failing("lp", 1);
    EXPECT_EQ(SubmitPrintJob(Bitmap(2, 2), options), PrintResult::Refused);
}

} // namespace
