// Printing the view: the frame is captured once into a bitmap that the print job lays on its one page.
#include "app/document/View.h"

#include "app/core/App.h"
#include "geometry/BitmapFile.h"
#include "platform/SafeFile.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// The scratch file the device writes the captured frame to.
constexpr const char* PrintCaptureName = "___$$$print.tmp";

} // namespace

bool View::PreparePrinting() {
    if (document == nullptr || document->IsRealtime() || window == nullptr) {
        return false;
    }
    if (printBitmap != nullptr) {
        return true;
    }
    // The fixed name lives in the user's private folder, where no other user can place a file or a
    // link under it.
    const std::string& folder = Platform::PrivateTempFolder();
    if (folder.empty()) {
        App::Get().Log("View::PreparePrinting: no private temporary folder");
        return false;
    }
    const std::string path = folder + PrintCaptureName;
    std::error_code error;
    window->SetRedraw();
    window->RequestScreenshot(path);
    window->RenderView(viewTransform, projection);
    printBitmap = LoadBitmapFile(path);
    std::filesystem::remove(path, error);
    if (printBitmap != nullptr && printBitmap->IsEmpty()) {
        printBitmap.reset();
    }
    return printBitmap != nullptr;
}

Rect View::GetPrintPlacement(int32_t pageWidth, int32_t pageHeight) const {
    if (printBitmap == nullptr || pageWidth <= 0 || pageHeight <= 0) {
        return {};
    }
    // The largest size of the frame's shape that fits the page, centred on it.
    const int64_t width = printBitmap->Width();
    const int64_t height = printBitmap->Height();
    int64_t fitWidth = pageWidth;
    int64_t fitHeight = fitWidth * height / width;
    if (fitHeight > pageHeight) {
        fitHeight = pageHeight;
        fitWidth = fitHeight * width / height;
    }
    const int32_t left = static_cast<int32_t>((pageWidth - fitWidth) / 2);
    const int32_t top = static_cast<int32_t>((pageHeight - fitHeight) / 2);
    return {left, top, left + static_cast<int32_t>(fitWidth), top + static_cast<int32_t>(fitHeight)};
}
