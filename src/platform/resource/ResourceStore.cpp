// Resource texts: a small tokenizer and one reader per kind of entry.
#include "platform/resource/ResourceStore.h"

#include "platform/decode/ImageFile.h"
#include "platform/resource/ControlStyle.h"
#include "platform/system/Diagnostics.h"
#include "platform/system/FileSystem.h"
#include "platform/window/Input.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <iterator>
#include <span>
#include <sstream>

namespace Platform {

namespace {

// Turns line-based resource texts into stored strings, menus, accelerator tables, dialogs and
// images, and answers lookups by number. LoadFolder passes each text file to LoadText, which
// splits the whole text into tokens and then has a parser read one entry after another. The
// parser's readers share a token position, a success flag and a count of open blocks. A broken
// entry is logged and skipped while the entries around it are still stored, so a false result can
// go with a partly filled store. The getters return pointers into the store, which Clear makes
// invalid.
bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

struct KeyName {
    const char* name;
    int32_t key;
};

// Several spellings may share a key. Single letters, digits and F1 to F12 are absent because
// ParseKeyName works those out before it searches here.
constexpr KeyName s_keyNames[] = {
    {"Enter", Key::Enter}, {"Return", Key::Enter},  {"Del", Key::Delete},          {"Delete", Key::Delete},
    {"Ins", Key::Insert},  {"Insert", Key::Insert}, {"Esc", Key::Escape},          {"Escape", Key::Escape},
    {"Tab", Key::Tab},     {"Space", Key::Space},   {"Backspace", Key::Backspace}, {"Home", Key::Home},
    {"End", Key::End},     {"PgUp", Key::PageUp},   {"PgDn", Key::PageDown},       {"Left", Key::Left},
    {"Right", Key::Right}, {"Up", Key::Up},         {"Down", Key::Down},
};

struct StyleName {
    const char* name;
    uint32_t bits;
};

// One flat list serves all control classes, so the same bit can appear under several names:
// "default", "multiline", "checkboxes", "sorted" and "vertical" all give 0x0001. Nothing here
// checks that a name suits the control it is used on.
constexpr StyleName s_styleNames[] = {
    {"visible", WindowStyle::Visible},
    {"disabled", WindowStyle::Disabled},
    {"border", WindowStyle::Border},
    {"clientedge", WindowStyle::ClientEdge},
    {"caption", WindowStyle::Caption},
    {"borderless", WindowStyle::Popup},
    {"resizable", WindowStyle::Resizable},
    {"group", WindowStyle::Group},
    {"tabstop", WindowStyle::TabStop},
    {"push", ControlStyle::PushButton},
    {"default", ControlStyle::DefaultButton},
    {"checkbox", ControlStyle::CheckBox},
    {"radio", ControlStyle::RadioButton},
    {"groupbox", ControlStyle::GroupBox},
    {"ownerdraw", ControlStyle::OwnerDraw},
    {"center", ControlStyle::AlignCenter},
    {"right", ControlStyle::AlignRight},
    {"image", ControlStyle::Image},
    {"sunken", ControlStyle::Sunken},
    {"notify", ControlStyle::Notify},
    {"multiline", ControlStyle::MultiLine},
    {"readonly", ControlStyle::ReadOnly},
    {"autohscroll", ControlStyle::AutoHScroll},
    {"number", ControlStyle::Number},
    {"password", ControlStyle::Password},
    {"wantreturn", ControlStyle::WantReturn},
    {"wordwrap", ControlStyle::WordWrap},
    {"checkboxes", ControlStyle::CheckBoxes},
    {"noheader", ControlStyle::NoHeader},
    {"single", ControlStyle::SingleSelection},
    {"sorted", ControlStyle::Sorted},
    {"vertical", ControlStyle::Vertical},
};

} // namespace

// Case is ignored and the first match wins. A result of true with zero bits is possible, since
// "push" is 0x0000, so callers must test the return value and not the bits. On failure the bits
// are left as they were.
bool ControlStyle::FromName(std::string_view name, uint32_t& bits) {
    for (const StyleName& entry : s_styleNames) {
        if (EqualNoCase(name, entry.name)) {
            bits = entry.bits;
            return true;
        }
    }
    return false;
}

// Strips modifier prefixes from the left until one key name remains, then tries a single
// character, a function key and the name table in that order. "Ctrl+Shift+F5" gives Control and
// Shift with the key F1 + 4. On failure the key is 0, but modifiers already recognised stay set,
// so the outputs count only when the result is true.
bool ParseKeyName(std::string_view name, int32_t& key, uint32_t& modifiers) {
    modifiers = 0;
    key = 0;
    while (true) {
        size_t plus = name.find('+');
        // A plus sign at the very end separates nothing, so it stays in the name. "Ctrl++"
        // therefore leaves "+", which is refused below because it is neither a letter nor a digit.
        if (plus == std::string_view::npos || plus + 1 >= name.size()) {
            break;
        }
        std::string_view modifier = name.substr(0, plus);
        if (EqualNoCase(modifier, "Ctrl")) {
            modifiers |= KeyModifier::Control;
        } else if (EqualNoCase(modifier, "Shift")) {
            modifiers |= KeyModifier::Shift;
        } else if (EqualNoCase(modifier, "Alt")) {
            modifiers |= KeyModifier::Alt;
        } else {
            return false;
        }
        name.remove_prefix(plus + 1);
    }
    if (name.size() == 1) {
        // Letters are stored as their capital, so "Ctrl+s" and "Ctrl+S" give the same key. A
        // capital does not add the Shift modifier.
        unsigned char c = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(name[0])));
        if (std::isalnum(c)) {
            key = c;
            return true;
        }
        return false;
    }
    // A lone "F" was already taken as a letter above, so here at least one character follows it.
    if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
        int number = 0;
        auto [end, error] = std::from_chars(name.data() + 1, name.data() + name.size(), number);
        // The number must use up the rest of the name and lie in 1 to 12. Anything else, such as
        // "F13" or "F1x", falls through to the table, finds no match there and is refused.
        if (error == std::errc() && end == name.data() + name.size() && number >= 1 && number <= 12) {
            key = Key::F1 + number - 1;
            return true;
        }
    }
    for (const KeyName& entry : s_keyNames) {
        if (EqualNoCase(name, entry.name)) {
            key = entry.key;
            return true;
        }
    }
    return false;
}

// Returns one line of a text made of several, counted from 0: part 1 of "a\nb\nc" is "b". A part
// beyond the last line gives an empty string, which looks the same as a line that is empty. A
// negative part acts like 0.
std::string TextPart(std::string_view text, int part) {
    for (int i = 0; i < part; ++i) {
        size_t newline = text.find('\n');
        if (newline == std::string_view::npos) {
            return {};
        }
        text.remove_prefix(newline + 1);
    }
    // Without a further newline, find gives npos and substr then takes the rest of the text, so
    // the last part needs no closing newline.
    return std::string(text.substr(0, text.find('\n')));
}

// Reads the tokens of one resource text. Every reader returns false after logging what it did not
// understand; the caller then skips to the next line (or past the block of a broken block entry).
struct ResourceStore::Parser {
    // Line breaks do not become tokens. The line kept with each token is what tells the readers
    // where a style list, a flag list or an entry's first line ends. The quoted flag keeps a text
    // such as "end" from being taken for the keyword.
    struct Token {
        std::string text;
        bool quoted = false;
        int line = 0;
    };

    // Finished entries are written straight into this store, which must outlive the parser.
    ResourceStore& store;
    std::string source;
    std::string imageFolder;
    std::vector<Token> tokens;
    size_t pos = 0;
    // Once cleared by Fail this is not set again, so the result of LoadText covers the whole text
    // even when later entries are fine.
    bool ok = true;
    int openBlocks = 0; // blocks entered and not yet ended, for skipping past a broken one

    // Splits the whole text before any entry is read. An unclosed quote therefore stops the load
    // with nothing from this text stored, unlike a broken entry, which costs only itself.
    bool Tokenize(std::string_view text) {
        int line = 1;
        size_t i = 0;
        while (i < text.size()) {
            char c = text[i];
            if (c == '\n') {
                ++line;
                ++i;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++i;
            } else if (c == '#') {
                while (i < text.size() && text[i] != '\n') {
                    ++i;
                }
            } else if (c == '"') {
                Token token{{}, true, line};
                ++i;
                bool closed = false;
                while (i < text.size()) {
                    char d = text[i++];
                    if (d == '"') {
                        closed = true;
                        break;
                    }
                    if (d == '\n') {
                        break;
                    }
                    if (d == '\\' && i < text.size()) {
                        char e = text[i++];
                        // Only n and t have a special meaning after a backslash. Any other
                        // character stands for itself, which is how a quote or a backslash gets
                        // into a text.
                        token.text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                    } else {
                        token.text += d;
                    }
                }
                if (!closed) {
                    Fail(line, "a quoted text does not end on its line");
                    return false;
                }
                tokens.push_back(std::move(token));
            } else {
                Token token{{}, false, line};
                // A quote ends a word even without a space before it, so item"Open" gives two
                // tokens.
                while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])) && text[i] != '"') {
                    token.text += text[i++];
                }
                tokens.push_back(std::move(token));
            }
        }
        return true;
    }

    void Fail(int line, const char* what) {
        Logf("ResourceStore::LoadText: %s line %d: %s", source.c_str(), line, what);
        ok = false;
    }
    bool AtEnd() const { return pos >= tokens.size(); }
    // At the end of the tokens this gives the last token's line, so a missing "end" is reported at
    // the last line that holds anything. It is 0 when there are no tokens.
    int Line() const { return AtEnd() ? (tokens.empty() ? 0 : tokens.back().line) : tokens[pos].line; }
    // Like Quoted and Number, this moves on only when the token is of the right kind. After a
    // refusal the position still points at the offending token, from which the skipping functions
    // continue.
    bool Word(std::string& out) {
        if (AtEnd() || tokens[pos].quoted) {
            return false;
        }
        out = tokens[pos++].text;
        return true;
    }
    bool PeekWord(const char* word) const { return !AtEnd() && !tokens[pos].quoted && tokens[pos].text == word; }
    bool Quoted(std::string& out) {
        if (AtEnd() || !tokens[pos].quoted) {
            return false;
        }
        out = tokens[pos++].text;
        return true;
    }
    bool Number(int32_t& out) {
        if (AtEnd() || tokens[pos].quoted) {
            return false;
        }
        const std::string& t = tokens[pos].text;
        auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), out);
        // The whole token must be a number: "12x" is refused although its first digits parse. The
        // output may already hold 12 by then, so it must not be used after false.
        if (error != std::errc() || end != t.data() + t.size()) {
            return false;
        }
        ++pos;
        return true;
    }
    // The name a resource may take right after its number, on the same line: letters and digits, starting
    // with a capital. The program finds resources by number alone; the build gives the names to the code
    // (platform/ResourceIds.h). False, after logging, for a word there that is no name.
    bool OptionalName(int line, std::string* out = nullptr) {
        if (AtEnd() || tokens[pos].quoted || tokens[pos].line != line) {
            return true;
        }
        const std::string& t = tokens[pos].text;
        // A word that does not start with a capital is left unread and is no error, because the
        // name is optional and the next reader may expect it, for example the first number of a
        // dialog's rectangle.
        if (t.empty() || t[0] < 'A' || t[0] > 'Z') {
            return true;
        }
        if (!std::all_of(t.begin(), t.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); })) {
            Fail(line, "a name is letters and digits, starting with a capital");
            return false;
        }
        if (out != nullptr) {
            *out = t;
        }
        ++pos;
        return true;
    }
    // Texts give a position and a size, while Rect takes edges: 10 20 100 50 becomes 10, 20, 110,
    // 70. A zero size is allowed and a negative one is refused. Numbers read before a failure stay
    // consumed.
    bool RectOf(Rect& rect) {
        int32_t x = 0, y = 0, w = 0, h = 0;
        if (!Number(x) || !Number(y) || !Number(w) || !Number(h) || w < 0 || h < 0) {
            return false;
        }
        rect = {x, y, x + w, y + h};
        return true;
    }
    // Style names to the end of the line.
    bool Styles(int line, uint32_t& style) {
        while (!AtEnd() && tokens[pos].line == line && !tokens[pos].quoted) {
            uint32_t bits = 0;
            if (!ControlStyle::FromName(tokens[pos].text, bits)) {
                Fail(line, "unknown style name");
                return false;
            }
            style |= bits;
            ++pos;
        }
        return true;
    }
    // Starts from the current position, so it drops only what is still unread of that line.
    void SkipLine(int line) {
        while (!AtEnd() && tokens[pos].line == line) {
            ++pos;
        }
    }
    // After a broken block entry: past the "end" of every block still open (nested popups counted).
    void SkipBlock() {
        // The count is 0 when the entry failed before its body was entered, as with a bad dialog
        // heading, yet one "end" still lies ahead. A failure inside a popup of a menu gives 2, so
        // the ends of both the popup and the menu are passed.
        int depth = std::max(openBlocks, 1);
        // Reset here because the failed readers returned without lowering the count, and the next
        // entry must start from zero.
        openBlocks = 0;
        while (!AtEnd() && depth > 0) {
            if (!tokens[pos].quoted) {
                if (tokens[pos].text == "end") {
                    --depth;
                } else if (tokens[pos].text == "popup") {
                    ++depth;
                }
            }
            ++pos;
        }
    }

    bool LoadImage(const std::string& file, Bitmap& out) {
        // File names are relative to the image folder; without one they are used as written.
        std::string path = imageFolder.empty() ? file : imageFolder + "/" + file;
        // Only a regular file is read, and a failing read is a refusal like any other: a folder (an
        // empty name, ".") or an unreadable file must not end the program.
        std::string bytes;
        if (file.empty() || !ReadRegularFile(path, bytes)) {
            return false;
        }
        Image image;
        if (!DecodeImage(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), file, image)) {
            return false;
        }
        out = Bitmap(std::move(image));
        return true;
    }

    // Reads entries up to the matching "end" and calls itself for each popup, so one call handles
    // one menu level. The open block count is lowered only on success. A failing call leaves it
    // raised on purpose, because SkipBlock reads from it how many levels were open.
    bool MenuItems(std::vector<MenuItemTemplate>& items) {
        ++openBlocks;
        while (true) {
            int line = Line();
            std::string word;
            if (!Word(word)) {
                Fail(line, "a menu needs \"end\"");
                return false;
            }
            if (word == "end") {
                --openBlocks;
                return true;
            }
            MenuItemTemplate item;
            if (word == "separator") {
                item.separator = true;
            } else if (word == "popup") {
                item.popup = true;
                if (!Quoted(item.text)) {
                    Fail(line, "a popup needs its text");
                    return false;
                }
                if (!MenuItems(item.items)) {
                    return false;
                }
            } else if (word == "item") {
                if (!Number(item.command) || !Quoted(item.text)) {
                    Fail(line, "an item needs its command and text");
                    return false;
                }
                // Flags belong to the item only while they stand on its line; the first token on a
                // later line begins the next entry. Unlike style names, flags must match in case.
                while (!AtEnd() && tokens[pos].line == line) {
                    if (PeekWord("checked")) {
                        item.checked = true;
                    } else if (PeekWord("disabled")) {
                        item.disabled = true;
                    } else {
                        Fail(line, "unknown item flag");
                        return false;
                    }
                    ++pos;
                }
            } else {
                Fail(line, "unknown menu entry");
                return false;
            }
            items.push_back(std::move(item));
        }
    }

    // Follows the same block rules as MenuItems, without nesting. A line such as key "Ctrl+S" 100
    // yields Control, the key S and the command 100. One bad line drops the whole table, since
    // Entry stores it only after success.
    bool Accelerators(AcceleratorTemplate& table) {
        ++openBlocks;
        while (true) {
            int line = Line();
            std::string word;
            if (!Word(word)) {
                Fail(line, "an accelerator table needs \"end\"");
                return false;
            }
            if (word == "end") {
                --openBlocks;
                return true;
            }
            AcceleratorEntry entry;
            std::string name;
            if (word != "key" || !Quoted(name) || !Number(entry.command) ||
                !ParseKeyName(name, entry.key, entry.modifiers)) {
                Fail(line, "an accelerator is: key \"name\" command");
                return false;
            }
            table.entries.push_back(entry);
        }
    }

    // Fills the dialog in place. The caller passes a local one and stores it only on success, so a
    // half-read dialog does not reach the store. A second font line replaces the first.
    bool DialogBody(DialogTemplate& dialog) {
        ++openBlocks;
        while (true) {
            int line = Line();
            std::string word;
            if (!Word(word)) {
                Fail(line, "a dialog needs \"end\"");
                return false;
            }
            if (word == "end") {
                --openBlocks;
                return true;
            }
            if (word == "font") {
                if (!Quoted(dialog.fontFamily) || !Number(dialog.fontPoints) || dialog.fontPoints <= 0) {
                    Fail(line, "a font is: font \"family\" points");
                    return false;
                }
            } else if (word == "control") {
                DialogControlTemplate control;
                // The order of these calls is the grammar of the line, and each one consumes its
                // tokens, so they cannot be reordered. The control's name is checked but not kept.
                if (!Word(control.className) || !Number(control.id) || !OptionalName(line) || !Quoted(control.text) ||
                    !RectOf(control.rect)) {
                    Fail(line, "a control is: control class id [Name] \"text\" x y w h [styles]");
                    return false;
                }
                // Styles has already logged the unknown name, so no second message is added.
                if (!Styles(line, control.style)) {
                    return false;
                }
                dialog.controls.push_back(std::move(control));
            } else {
                Fail(line, "unknown dialog entry");
                return false;
            }
        }
    }

    // Reads one top-level entry and consumes at least one token on every path, which is what lets
    // the loop in LoadText come to an end. An entry is stored only once it is complete, and a
    // repeated number replaces the earlier entry of that kind.
    void Entry() {
        int line = Line();
        std::string kind;
        int32_t id = 0;
        if (!Word(kind) || !Number(id)) {
            Fail(line, "an entry starts with its kind and number");
            SkipLine(line);
            return;
        }
        std::string name;
        if (!OptionalName(line, &name)) {
            SkipLine(line);
            // These kinds have a body on the lines below. Without skipping it, every line of that
            // body would be read as an entry of its own and logged as an error.
            if (kind == "menu" || kind == "accelerators" || kind == "dialog") {
                SkipBlock();
            }
            return;
        }
        if (kind == "skin") {
            // A picture of the interface's skin: a file of the data folder (ui/skin/ID.bmp) that the skin
            // reads itself. The line only gives it its name.
            if (name.empty()) {
                Fail(line, "a skin picture is: skin id Name");
            }
            SkipLineEnd(line);
        } else if (kind == "string") {
            std::string text;
            if (!Quoted(text)) {
                Fail(line, "a string needs its text");
                SkipLine(line);
                return;
            }
            store.strings[id] = std::move(text);
        } else if (kind == "menu") {
            MenuTemplate menu;
            // Surplus text on the heading line makes the load report failure, but the menu's body
            // is still read and stored.
            SkipLineEnd(line);
            if (MenuItems(menu.items)) {
                store.menus[id] = std::move(menu);
            } else {
                SkipBlock();
            }
        } else if (kind == "accelerators") {
            AcceleratorTemplate table;
            if (Accelerators(table)) {
                store.accelerators[id] = std::move(table);
            } else {
                SkipBlock();
            }
        } else if (kind == "dialog") {
            DialogTemplate dialog;
            if (!RectOf(dialog.rect) || !Quoted(dialog.caption) || !Styles(line, dialog.style)) {
                Fail(line, "a dialog is: dialog id [Name] x y w h \"caption\" [styles]");
                SkipBlock();
                return;
            }
            if (DialogBody(dialog)) {
                store.dialogs[id] = std::move(dialog);
            } else {
                SkipBlock();
            }
        } else if (kind == "cursor" || kind == "icon" || kind == "bitmap") {
            std::string file;
            Bitmap image;
            if (!Quoted(file)) {
                Fail(line, "an image needs its file");
                SkipLine(line);
                return;
            }
            CursorResource cursor;
            // The hot spot is read before the image is loaded, so the entry's tokens are used up
            // even if the file fails. That is why the image failures below return without skipping
            // the line.
            if (kind == "cursor" && (!Number(cursor.hotSpot.x) || !Number(cursor.hotSpot.y))) {
                Fail(line, "a cursor needs its hot spot");
                SkipLine(line);
                return;
            }
            if (!LoadImage(file, image)) {
                Fail(line, "the image file cannot be read");
                return;
            }
            if (kind == "cursor") {
                // Checked before the move below, since the image's bounds cannot be relied on once
                // it has been moved away.
                if (!image.GetBounds().Contains(cursor.hotSpot)) {
                    Fail(line, "the hot spot lies outside the cursor");
                    return;
                }
                cursor.image = std::move(image);
                store.cursors[id] = std::move(cursor);
            } else if (kind == "icon") {
                store.icons[id] = std::move(image);
            } else {
                store.bitmaps[id] = std::move(image);
            }
        } else {
            Fail(line, "unknown kind of entry");
            SkipLine(line);
        }
    }

    // Block entries have nothing more on their first line.
    void SkipLineEnd(int line) {
        if (!AtEnd() && tokens[pos].line == line) {
            Fail(line, "unexpected text after the entry's number and name");
            SkipLine(line);
        }
    }
};

// Adds to what the store already holds. False means that something was logged, not that nothing
// was loaded: a text with one bad string among ten still stores the other nine. An empty text
// succeeds.
bool ResourceStore::LoadText(std::string_view text, std::string_view sourceName, const std::string& imageFolder) {
    // The values follow the order of the parser's fields, so a field inserted before the success
    // flag must be added here too. The open block count keeps its default of 0.
    Parser parser{*this, std::string(sourceName), imageFolder, {}, 0, true};
    if (!parser.Tokenize(text)) {
        return false;
    }
    while (!parser.AtEnd()) {
        parser.Entry();
    }
    return parser.ok;
}

// Loads every matching file even after one has failed and returns true only if all succeeded.
// Images named in the texts are looked up in this same folder.
bool ResourceStore::LoadFolder(const std::string& folder) {
    std::vector<DirectoryEntry> entries = ListDirectory(folder, "*.txt");
    // Sorting fixes the load order whatever order the listing has. When two files define the same
    // number for the same kind, the file whose name sorts later wins.
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    bool ok = true;
    int files = 0;
    for (const DirectoryEntry& entry : entries) {
        if (entry.isDirectory) {
            continue;
        }
        std::string path = folder + "/" + entry.name;
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            Logf("ResourceStore::LoadFolder: cannot read %s", path.c_str());
            ok = false;
            continue;
        }
        std::stringstream buffer;
        buffer << in.rdbuf();
        // LoadText stands on the left of the && so that it runs even when an earlier file has
        // already made the result false.
        ok = LoadText(buffer.str(), entry.name, folder) && ok;
        ++files;
    }
    // A folder that yields no readable text counts as a failure, so a wrong path does not pass for
    // an empty but valid set of resources.
    if (files == 0) {
        Logf("ResourceStore::LoadFolder: no resource texts in %s", folder.c_str());
        return false;
    }
    return ok;
}

// Pointers obtained earlier from the getters are invalid after this call.
void ResourceStore::Clear() {
    strings.clear();
    menus.clear();
    accelerators.clear();
    dialogs.clear();
    cursors.clear();
    icons.clear();
    bitmaps.clear();
}

namespace {
// Uses find rather than the index operator, so asking for an unknown number gives null and does
// not create an empty entry. The pointer refers to the stored object, not to a copy.
template <typename Map> auto Find(const Map& map, int32_t id) -> const typename Map::mapped_type* {
    auto it = map.find(id);
    return it == map.end() ? nullptr : &it->second;
}
} // namespace

const std::string* ResourceStore::GetString(int32_t id) const { return Find(strings, id); }
const MenuTemplate* ResourceStore::GetMenu(int32_t id) const { return Find(menus, id); }
const AcceleratorTemplate* ResourceStore::GetAccelerators(int32_t id) const { return Find(accelerators, id); }
const DialogTemplate* ResourceStore::GetDialog(int32_t id) const { return Find(dialogs, id); }
const CursorResource* ResourceStore::GetCursor(int32_t id) const { return Find(cursors, id); }
const Bitmap* ResourceStore::GetIcon(int32_t id) const { return Find(icons, id); }
const Bitmap* ResourceStore::GetBitmap(int32_t id) const { return Find(bitmaps, id); }

// A missing string and a missing part both give an empty result; callers that must tell them apart
// can ask GetString first.
std::string ResourceStore::GetStringPart(int32_t id, int part) const {
    const std::string* text = GetString(id);
    return text ? TextPart(*text, part) : std::string();
}

// Numbers are separate for each type, so a menu and a dialog may share one. A type that the switch
// does not list gives false.
bool ResourceStore::Has(ResourceType type, int32_t id) const {
    switch (type) {
    case ResourceType::String:
        return GetString(id) != nullptr;
    case ResourceType::Menu:
        return GetMenu(id) != nullptr;
    case ResourceType::Accelerators:
        return GetAccelerators(id) != nullptr;
    case ResourceType::Dialog:
        return GetDialog(id) != nullptr;
    case ResourceType::Cursor:
        return GetCursor(id) != nullptr;
    case ResourceType::Icon:
        return GetIcon(id) != nullptr;
    case ResourceType::Bitmap:
        return GetBitmap(id) != nullptr;
    }
    return false;
}

// The fallback is used only when the number is unknown; a string stored as empty is returned
// empty. The result is a copy, so it stays valid after the store is cleared.
std::string GetResourceText(int32_t id, std::string_view fallback) {
    const std::string* text = GetResources().GetString(id);
    return text ? *text : std::string(fallback);
}

// The one store shared by the whole program, built on the first call and empty until something is
// loaded. Its construction is thread-safe by the language's rules, but loading and reading take no
// lock.
ResourceStore& GetResources() {
    static ResourceStore s_store;
    return s_store;
}

} // namespace Platform
