// Writes data archives: the entries' names and contents scrambled with their keys, in the layout the
// data file system reads. Used by the qm_pack program and by tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ArchiveFormat.h"

struct PackEntry {
    std::string name;  // the data path relative to the install folder ("data\tree\oak.qvm")
    std::string bytes; // the contents
};

// The archive's bytes; false (with the reason) when the entries do not fit the format's 32-bit
// offsets or 16-bit name lengths.
bool BuildArchive(const std::vector<PackEntry>& entries, uint8_t defaultKey, std::string& out, std::string& error);

// Every file below installFolder/folder (recursively, in name order), named by its path relative to
// the install folder with backslashes. folder is a program path such as "data\tree".
bool CollectFolder(const std::string& installFolder, const std::string& folder, std::vector<PackEntry>& out,
                   std::string& error);

// Packs a folder below the install folder into one archive file.
bool PackFolder(const std::string& installFolder, const std::string& folder, const std::string& archivePath,
                uint8_t defaultKey, std::string& error);

// Packs the install folder's data folder into outFolder, one archive per top-level name of it:
// data\tree\... goes into tree.dat, and the files directly in data\ into data.dat.
bool PackDataFolder(const std::string& installFolder, const std::string& outFolder, uint8_t defaultKey,
                    std::string& error);
