// Printing the view: the frame is captured once into a bitmap that the print job lays on its one page.
#include "document/View.h"

#include "core/App.h"
#include "platform/desktop/PrintJob.h"
#include "platform/system/FileSystem.h"
#include "platform/window/BitmapFile.h"

void View::Print(ViewPrinter& printer) {
    if (!PreparePrinting(printer)) {
        return;
    }
    printer.PrintPage(*printBitmap);
    EndPrinting();
}

bool View::PreparePrinting(ViewPrinter& printer) {
    if (document == nullptr || document->IsRealtime() || window == nullptr) {
        return false;
    }
    if (!printer.ShowPrintDialog()) {
        EndPrinting();
        return false;
    }
    return printBitmap != nullptr || CapturePrintFrame();
}

bool View::CapturePrintFrame() {
    // The device writes the frame to a file made for it alone, which nobody else can foresee or replace,
    // and the file goes as soon as it is read.
    const std::string path = Platform::CreateScratchFile("capture");
    if (path.empty()) {
        App::Get().Log("View::PreparePrinting: no scratch file for the frame");
        return false;
    }
    window->SetRedraw();
    window->RequestScreenshot(path);
    window->RenderView(viewTransform, projection);
    // A frame that was not finished must not write the file later.
    window->RequestScreenshot(std::string());
    printBitmap = Platform::LoadBitmapFile(path);
    Platform::DeleteFile(path);
    if (printBitmap != nullptr && printBitmap->IsEmpty()) {
        printBitmap.reset();
    }
    return printBitmap != nullptr;
}
