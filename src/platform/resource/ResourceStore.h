// The program's resources: texts, menus, accelerator tables, dialog templates, cursors, icons and bitmaps,
// each found by its type and number. Numbers repeat across types (cursor 2053 and bitmap 2053 are two
// different resources). The resources come from resource texts (see LoadText for the format) with images
// in files beside them.
#pragma once

#include "platform/Rect.h"
#include "platform/window/Bitmap.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

enum class ResourceType { String, Menu, Accelerators, Dialog, Cursor, Icon, Bitmap };

struct MenuItemTemplate {
    std::string text; // "&Open...\tCtrl+O": the mnemonic after '&', the shortcut after a tab
    int32_t command = 0;
    bool separator = false;
    bool popup = false; // a sub-menu with its own items
    bool checked = false;
    bool disabled = false;
    std::vector<MenuItemTemplate> items;
};

struct MenuTemplate {
    std::vector<MenuItemTemplate> items; // the bar's popups, or a context menu's popups
};

// Modifier keys of accelerators and of the key names they are written with.
namespace KeyModifier {
constexpr uint32_t Shift = 0x1;
constexpr uint32_t Control = 0x2;
constexpr uint32_t Alt = 0x4;
} // namespace KeyModifier

struct AcceleratorEntry {
    int32_t key = 0; // a Key code
    uint32_t modifiers = 0;
    int32_t command = 0;
};

struct AcceleratorTemplate {
    std::vector<AcceleratorEntry> entries;
};

// Positions and sizes in dialog units: a quarter of the dialog font's average character width across,
// an eighth of its height down.
struct DialogControlTemplate {
    std::string className; // "button", "edit", "static", "listbox", "combobox", "listview", "trackbar" ...
    int32_t id = 0;
    std::string text;
    uint32_t style = 0; // window style bits and the control's own bits
    Rect rect;
};

struct DialogTemplate {
    Rect rect;
    std::string caption;
    std::string fontFamily = "MS Shell Dlg";
    int fontPoints = 8;
    uint32_t style = 0;
    std::vector<DialogControlTemplate> controls;
};

struct CursorResource {
    Bitmap image;
    Point hotSpot;
};

// Parses a key name such as "Ctrl+Shift+Z", "Del", "F1" or "T"; false for an unknown name.
bool ParseKeyName(std::string_view name, int32_t& key, uint32_t& modifiers);

class ResourceStore {
public:
    // Reads one resource text. Images named in it are read from files relative to imageFolder. Entries
    // already present are replaced. A line that cannot be read is logged with its place and skipped, and
    // the result is false; everything else still loads.
    //
    // The format: tokens separated by blanks, "#" starts a comment, quoted texts take \n, \t, \" and \\.
    // A resource may take a Name after its number (letters and digits, starting with a capital), which
    // the build gives the code as the resource's constant (platform/ResourceIds.h); the store ignores it.
    //   string ID [Name] "text"
    //   menu ID [Name] ... end          popup "text" ... end | item ID "text" [checked] [disabled] | separator
    //   accelerators ID [Name] ... end  key "Ctrl+Z" ID
    //   dialog ID [Name] X Y W H "caption" [style ...] ... end
    //       font "family" POINTS
    //       control CLASS ID [Name] "text" X Y W H [style ...]
    //   cursor ID [Name] "file" HOTX HOTY | icon ID [Name] "file" | bitmap ID [Name] "file"
    //   skin ID Name                    a picture of the skin, ui/skin/ID.bmp of the data folder, which the
    //                                   skin reads itself: the line names it and the store keeps nothing
    bool LoadText(std::string_view text, std::string_view sourceName, const std::string& imageFolder);
    // Every "*.txt" of a folder, in name order; false when the folder holds none or any fails.
    bool LoadFolder(const std::string& folder);
    void Clear();

    const std::string* GetString(int32_t id) const;
    // The part of a text between newlines (0 first, 1 second, 2 third); empty when it has no such part.
    std::string GetStringPart(int32_t id, int part) const;
    const MenuTemplate* GetMenu(int32_t id) const;
    const AcceleratorTemplate* GetAccelerators(int32_t id) const;
    const DialogTemplate* GetDialog(int32_t id) const;
    const CursorResource* GetCursor(int32_t id) const;
    const Bitmap* GetIcon(int32_t id) const;
    const Bitmap* GetBitmap(int32_t id) const;
    bool Has(ResourceType type, int32_t id) const;

    // For building resources in code (tests, generated tables).
    void SetString(int32_t id, std::string text) { strings[id] = std::move(text); }
    void SetDialog(int32_t id, DialogTemplate dialog) { dialogs[id] = std::move(dialog); }

private:
    struct Parser;
    std::map<int32_t, std::string> strings;
    std::map<int32_t, MenuTemplate> menus;
    std::map<int32_t, AcceleratorTemplate> accelerators;
    std::map<int32_t, DialogTemplate> dialogs;
    std::map<int32_t, CursorResource> cursors;
    std::map<int32_t, Bitmap> icons;
    std::map<int32_t, Bitmap> bitmaps;
};

// The program-wide store that the program loads at start-up from its data folder.
ResourceStore& GetResources();

// A text of the program-wide store, or the fallback when the store does not hold it.
std::string GetResourceText(int32_t id, std::string_view fallback);

// The part of a text between newlines (see ResourceStore::GetStringPart).
std::string TextPart(std::string_view text, int part);

} // namespace Platform
