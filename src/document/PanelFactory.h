// How objects and Add tools make property panels from below the user interface.
//
// The user interface registers one pair of makers per panel class, keyed by the object class id:
//   - the tool form makes the panel an Add tool shows while it is current, over the class's default
//     property table (the table stays the tool's; the panel edits its values in place);
//   - the object form makes the panel over the selected objects of the class (the panel takes the list).
// A class without an entry of its own gets the plain panel, which the user interface registers under
// class id 0. Until anything is registered (the document's own tests, the benchmarks) no panel is made:
// both functions answer null, and the caller shows none.
//
// Usage from an Add tool:   scene.GetServices().SetPropertyPanel(CreateToolPanel(ClassIds::Pond, &table));
// Usage from an object:     Object::CreatePropDlg needs no override; it asks for its own class's entry.
// Usage from the interface: RegisterPanelMakers(ClassIds::Pond, {MakePondToolPanel, MakePondObjectPanel});
#pragma once

#include "document/Forward.h"

#include <cstdint>
#include <vector>

class PropDlg;

struct PanelMakers {
    PropDlg* (*tool)(Props* rows, int32_t classId) = nullptr;
    PropDlg* (*object)(std::vector<Object*> objects) = nullptr;
};

// Registers (or replaces) the makers of a class; class id 0 names the plain panel for every class
// without an entry. A maker left null falls back to the plain one.
void RegisterPanelMakers(int32_t classId, PanelMakers makers);
// Forgets every entry (tests that install panels of their own).
void ClearPanelMakers();

// A new panel the caller owns, or null when no maker is registered.
PropDlg* CreateToolPanel(int32_t classId, Props* rows);
PropDlg* CreateObjectPanel(int32_t classId, std::vector<Object*> objects);
