// The show/hide dialog: one check box per kind of object, in five groups; the unchecked kinds are
// hidden in the view. Nothing changes in the scene before OK.
#pragma once

#include "ui/SkinCheckbox.h"
#include "ui/SkinDialog.h"

#include <array>
#include <cstdint>
#include <vector>

class ShowHideDlg : public SkinDialog {
public:
    explicit ShowHideDlg(Platform::Window* parent);
    ~ShowHideDlg() override;

    int RunModal() { return SkinDialog::RunModal(parent); }

    struct Entry {
        int32_t classId;
        int32_t boxId;
    };
    static constexpr size_t EntryCount = 30;
    // The kinds in the order the hidden-class filter lists them.
    static const std::array<Entry, EntryCount>& GetEntries();
    // The filter the boxes stand for: the kinds of the unchecked boxes, in table order.
    std::vector<int32_t> GetChosenFilter() const;
    SkinCheckbox& GetBox(size_t index) { return boxes[index]; }

    static constexpr int32_t HelpTopic = 553;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int32_t id, int32_t code, Platform::WindowId source) override;
    void OnOK() override;

private:
    void CheckAll(bool check);

    Platform::Window* parent;
    std::array<SkinCheckbox, EntryCount> boxes;
};
