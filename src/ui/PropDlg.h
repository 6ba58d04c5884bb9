// The property panel beside the view: the rows of the selected objects or of the current tool. The
// main window owns the panel it is given and lays it out in the column at its right. This is the
// panel's frame: it shows no rows yet, so every panel is the empty one, and the object and tool
// panels keep what they were made with for the group windows that will show their rows.
#pragma once

#include "document/Props.h"
#include "platform/Window.h"

#include <cstdint>
#include <vector>

class ClassInfo;
class Object;

class PropDlg : public Platform::Window {
public:
    static constexpr int32_t Width = 227;
    static constexpr int32_t ChildId = 9999;

    // The empty panel.
    PropDlg() = default;
    // A panel over the selected objects; its class is the first object's.
    explicit PropDlg(std::vector<Object*> objects);
    // A tool's panel over its rows (none for the empty panel) and the class it adds (none for no class).
    PropDlg(const Props* rows, ClassInfo* classInfo);
    ~PropDlg() override;

    // Makes the panel's window in the parent, 227 pixels wide, with the child id 9999.
    virtual bool Create(Platform::Window& parent);
    // Replaces the edited objects of an object panel and shows their values.
    virtual void SetObjects(std::vector<Object*> objects);
    // True when the panel shows no rows.
    virtual bool IsEmpty() const { return rows.GetCount() == 0; }
    virtual int32_t GetHelpTopic() const { return 0; }
    // The class the panel edits, 0 for none.
    int32_t GetClassId() const { return classId; }
    // True while a control of the panel is changing a value, when the panel must not be replaced.
    bool IsBusy() const { return busy; }
    const std::vector<Object*>& GetObjects() const { return objects; }

protected:
    bool OnEraseBackground(Platform::Canvas& canvas) override;

    std::vector<Object*> objects;
    Props rows;
    int32_t classId = 0;
    bool busy = false;
};
