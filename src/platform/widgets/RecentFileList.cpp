// The recent-file list.
#include "platform/widgets/RecentFileList.h"

#include "platform/system/SettingsStore.h"
#include "platform/widgets/Menu.h"

#include <filesystem>
#include <system_error>

namespace Platform {

namespace {

// A path as the list keeps it: absolute, against the current folder, and normal, without "." and ".."
// steps or doubled separators, so that one file opened by two spellings of its path is one entry.
std::string ListedPath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

// The menu that holds an item of the command, and the item's place in it.
Menu* FindHolder(Menu& menu, int32_t command, size_t& index) {
    for (size_t i = 0; i < menu.GetCount(); ++i) {
        MenuItem& item = menu.GetItem(i);
        if (item.subMenu) {
            if (Menu* found = FindHolder(*item.subMenu, command, index)) {
                return found;
            }
        } else if (!item.separator && item.command == command) {
            index = i;
            return &menu;
        }
    }
    return nullptr;
}

} // namespace

RecentFileList::RecentFileList(std::string settingsKey, size_t capacity)
    : key(std::move(settingsKey)), size(capacity) {}

void RecentFileList::Load() {
    entries.clear();
    std::unique_ptr<SettingsKey> store = SettingsKey::Open(SettingsScope::User, key);
    if (!store) {
        return;
    }
    for (size_t i = 0; i < size; ++i) {
        std::string path;
        if (store->GetString("File" + std::to_string(i + 1), &path) && !path.empty()) {
            entries.push_back(path);
        }
    }
}

void RecentFileList::Save() const {
    std::unique_ptr<SettingsKey> store = SettingsKey::Create(SettingsScope::User, key);
    if (!store) {
        return;
    }
    for (size_t i = 0; i < size; ++i) {
        std::string name = "File" + std::to_string(i + 1);
        if (i < entries.size()) {
            store->SetString(name, entries[i]);
        } else {
            store->DeleteValue(name);
        }
    }
}

void RecentFileList::Add(const std::string& path) {
    if (path.empty()) {
        return;
    }
    // Linux tells file names apart by case: Garden.qmd and garden.qmd are two gardens.
    const std::string listed = ListedPath(path);
    std::erase(entries, listed);
    entries.insert(entries.begin(), listed);
    if (entries.size() > size) {
        entries.resize(size);
    }
}

void RecentFileList::Remove(size_t index) {
    if (index < entries.size()) {
        entries.erase(entries.begin() + std::ptrdiff_t(index));
    }
}

void RecentFileList::UpdateMenu(Menu& menu, int32_t firstCommand) const {
    size_t at = 0;
    Menu* holder = FindHolder(menu, firstCommand, at);
    if (!holder) {
        return;
    }
    // Out go the old entries (the placeholder carries the first command too).
    while (at < holder->GetCount()) {
        const MenuItem& item = holder->GetItem(at);
        if (item.separator || item.subMenu || item.command < firstCommand ||
            item.command >= firstCommand + int32_t(size)) {
            break;
        }
        holder->RemoveItem(at);
    }
    if (entries.empty()) {
        MenuItem placeholder;
        placeholder.text = "Recent File";
        placeholder.command = firstCommand;
        placeholder.disabled = true;
        holder->InsertItem(at, std::move(placeholder));
        return;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& path = entries[i];
        std::string name = path.substr(path.find_last_of("/\\") + 1);
        // A '&' of the name is doubled, so that it shows instead of underlining.
        std::string shown;
        for (char c : name) {
            shown += c;
            if (c == '&') {
                shown += '&';
            }
        }
        MenuItem item;
        item.text = "&" + std::to_string(i + 1) + " " + shown;
        item.command = firstCommand + int32_t(i);
        holder->InsertItem(at + i, std::move(item));
    }
}

} // namespace Platform
