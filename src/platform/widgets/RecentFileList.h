// The recent-file list: the last four documents opened or saved, newest first, kept in the user's
// settings and shown as numbered items of the File menu.
#pragma once

#include "platform/widgets/Forward.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

class RecentFileList {
public:
    static constexpr size_t DefaultSize = 4;
    // The settings key holding the entries as "File1", "File2" ...
    explicit RecentFileList(std::string settingsKey = "Software\\Tessaly\\Quillmere\\Recent File List",
                            size_t size = DefaultSize);

    void Load();
    void Save() const;
    // Puts a path first, made absolute and normal; the same path already in the list moves up. Paths
    // compare as the file system tells them apart, letter case included.
    void Add(const std::string& path);
    void Remove(size_t index);
    const std::vector<std::string>& GetEntries() const { return entries; }
    // Replaces the menu's recent-file items (commands firstCommand onwards, or the greyed placeholder
    // item when the list was empty) with "&1 name" items, or the placeholder when the list is empty.
    void UpdateMenu(Menu& menu, int32_t firstCommand) const;

private:
    std::string key;
    size_t size;
    std::vector<std::string> entries;
};

} // namespace Platform
