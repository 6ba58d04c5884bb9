// The report contents dialog.
#include "reporter/ReportContentsDlg.h"

#include "platform/font/Font.h"
#include "platform/resource/ResourceStore.h"
#include "platform/ResourceIds.h"
#include "platform/system/FileSystem.h"
#include "platform/widgets/Theme.h"
#include "platform/widgets/Widget.h"
#include "platform/window/WaitCursor.h"
#include "reporter/ReportText.h"

#include <algorithm>
#include <vector>

namespace {

// Fills a list with one row per report file and shows a double-clicked file in the viewer, as text
// when its first bytes look like text and otherwise as a hex dump. Row numbers double as indexes
// into the caller's file list, so both must keep the same order. The ticks reach the files' send
// flags in OnOK and nowhere else here; until then they live in the list control.
constexpr uint32_t s_white = 0xFFFFFF;
constexpr uint32_t s_blue = 0x0000FF;
constexpr uint32_t s_keyColour = 0xFF00FF;
constexpr int s_imageSize = 16;

// The pictures of a strip of 16-pixel images side by side, the key colour made transparent.
std::vector<Platform::Bitmap> SplitImages(const Platform::Bitmap& strip) {
    std::vector<Platform::Bitmap> images;
    // Whole images only: a strip 40 pixels wide gives those at 0 and 16, and its last 8 columns
    // are dropped.
    for (int left = 0; left + s_imageSize <= strip.Width(); left += s_imageSize) {
        Platform::Bitmap image(s_imageSize, std::min(s_imageSize, strip.Height()));
        for (int y = 0; y < image.Height(); ++y) {
            for (int x = 0; x < s_imageSize; ++x) {
                const uint32_t pixel = strip.GetPixel(left + x, y);
                // The top byte is masked out of the comparison, so a key pixel matches whatever
                // its alpha; every other pixel becomes fully opaque.
                image.SetPixel(x, y, (pixel & 0xFFFFFF) == s_keyColour ? 0 : (pixel | 0xFF000000));
            }
        }
        images.push_back(std::move(image));
    }
    return images;
}

} // namespace

ReportContentsDlg::ReportContentsDlg(ReportFileList& reportFiles)
    : Platform::Dialog(DialogId::ReportContents), files(reportFiles) {
    AttachControl(ControlId::ReportContentsHeader, header);
    AttachControl(ControlId::ReportFileList, list);
    AttachControl(ControlId::ReportViewer, viewer);
}

ReportContentsDlg::~ReportContentsDlg() = default;

bool ReportContentsDlg::OnInitDialog() {
    header.SetTextColor(s_blue, false);
    header.SetBackgroundColor(s_white, false);
    header.leftMargin = 0;
    header.topMargin = 4;
    ColorStatic::LogFont larger = header.GetLogFont();
    larger.pixelSize += 2;
    header.SetFont(larger, false);
    header.SetText("    Please uncheck any files you do not wish to send.");

    // The viewer's font: its own size, in the fixed-pitch face.
    const int pixels = viewer.GetFont() ? viewer.GetFont()->GetPixelSize() : 11;
    const std::string file = Platform::Font::FindFontFile("Courier New");
    // When no file is found for the face, viewerFont stays null and the viewer keeps the font it
    // has.
    viewerFont = file.empty() ? nullptr : Platform::Font::CreateFromFile(file, pixels);
    if (viewerFont) {
        Platform::Theme::SetWindowFont(viewer, viewerFont.get(), false);
    }
    viewer.SetLimit(0xFFFFFFF);
    InitList();
    FillList();
    return true;
}

void ReportContentsDlg::InitList() {
    const int w = list.GetClientRect().Width() - 2;
    // With w = 640 the first four columns get 90, 180, 170 and 120, and Size gets the remaining 80
    // less 2. Taking the remainder for Size absorbs what the integer divisions round away.
    const int send = w * 9 / 64;
    const int name = w * 18 / 64;
    const int description = w * 17 / 64;
    const int type = w * 12 / 64;
    if (const Platform::Bitmap* strip = Platform::GetResources().GetBitmap(BitmapId::ReportHeader)) {
        list.SetImageList(SplitImages(*strip));
    }
    list.AddColumn("Send", send, 1);
    list.AddColumn("Name", name, 0);
    list.AddColumn("Description", description, 0);
    list.AddColumn("Type", type, 0);
    list.AddColumn("Size", w - send - name - description - type - 2, 0, Platform::ColumnAlign::Right);
}

void ReportContentsDlg::FillList() {
    list.Clear();
    for (const auto& file : files) {
        // The row starts without texts; column 0 holds just the check box, so the cells are filled
        // from column 1.
        const int row = list.AddRow({});
        list.SetChecked(row, file->send);
        list.SetCell(row, 1, FileNameOnly(file->path));
        list.SetCell(row, 2, file->description);
        list.SetCell(row, 3, file->type);
        list.SetCell(row, 4, file->sizeText);
    }
}

void ReportContentsDlg::OnOK() {
    // Row i stands for files[i] because FillList adds the rows in that order. Sorting or removing
    // rows would put the flags on the wrong files.
    for (size_t i = 0; i < files.size(); ++i) {
        files[i]->send = list.IsChecked(int(i));
    }
    EndDialog(Platform::DialogResult::Ok);
}

bool ReportContentsDlg::OnCommand(int32_t id, int32_t code, Platform::WindowId source) {
    if (id == ControlId::ReportFileList && code == Platform::Notify::DoubleClicked) {
        OnDblClkList();
        return true;
    }
    return Platform::Dialog::OnCommand(id, code, source);
}

void ReportContentsDlg::OnDblClkList() {
    // Emptied first, so that a file that cannot be shown leaves an empty viewer and not the text
    // of the one before.
    viewer.SetEditText({});
    const int row = list.GetSelection();
    if (row >= 0 && size_t(row) < files.size()) {
        ShowFile(*files[size_t(row)]);
    }
}

void ReportContentsDlg::ShowFile(const ReportFile& file) {
    Platform::WaitCursor wait;
    std::string bytes;
    if (!Platform::ReadRegularFile(file.path, bytes, ViewLimit) || bytes.empty()) {
        return;
    }
    const size_t got = bytes.size();
    // Room for the dump's last line of 16, which shows zeros past the end.
    std::vector<uint8_t> buffer(got + 32, 0);
    std::copy(bytes.begin(), bytes.end(), buffer.begin());
    SetItemText(ControlId::ReportFileName, FileNameOnly(file.path));
    SetItemText(ControlId::ReportFileDescription, file.description);
    // At most 100 bytes decide, and never more than were read, so the zero padding of a short file
    // does not count against it.
    if (IsTextData(buffer.data(), std::min<size_t>(100, got), 5, 32, 126)) {
        const auto* text = reinterpret_cast<const char*>(buffer.data());
        // The text ends at the first zero byte. The padding guarantees that there is one; a zero
        // inside the file ends the display there.
        viewer.SetEditText(ViewerText(std::string_view(text, std::char_traits<char>::length(text))));
        viewer.SetSelection(0, 0);
    } else {
        ShowHexDump(buffer.data(), got);
    }
}

// With a count of 20 the second line covers bytes 16 to 31, so the buffer must hold 32.
void ReportContentsDlg::ShowHexDump(const uint8_t* bytes, size_t count) {
    viewer.SetEditText(ViewerText(FormatHexDump(bytes, count) + "\r\n"));
    viewer.SetSelection(0, 0);
}
