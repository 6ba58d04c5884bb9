// "Problem Report Contents" (template 103): the report's files with a check box each, and a viewer that
// shows a double-clicked file as text or as a hex dump. Close keeps the ticks the user left; Escape and
// the close box forget them.
#pragma once

#include "platform/Forward.h"
#include "platform/widgets/Dialog.h"
#include "platform/widgets/ListView.h"
#include "reporter/ColorStatic.h"
#include "reporter/ReadOnlyEdit.h"
#include "reporter/ReportFiles.h"

#include <memory>

class ReportContentsDlg : public Platform::Dialog {
public:
    // The most of a file the viewer shows.
    static constexpr size_t ViewLimit = 65536;

    // The files stay the caller's; Close writes their send flags.
    explicit ReportContentsDlg(ReportFileList& files);
    ~ReportContentsDlg() override;

    // Shows a file in the viewer; nothing happens when it is gone, not a regular file or empty.
    void ShowFile(const ReportFile& file);
    // Shows bytes as a hex dump; the buffer holds the bytes up to a whole line of 16 (zeros past count).
    void ShowHexDump(const uint8_t* bytes, size_t count);
    Platform::ListView& GetList() { return list; }
    ReadOnlyEdit& GetViewer() { return viewer; }
    ColorStatic& GetHeader() { return header; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(int32_t id, int32_t code, Platform::WindowId source) override;

private:
    void InitList();
    void FillList();
    void OnDblClkList();

    ReportFileList& files;
    ColorStatic header;
    Platform::ListView list;
    ReadOnlyEdit viewer;
    std::unique_ptr<Platform::Font> viewerFont;
};
