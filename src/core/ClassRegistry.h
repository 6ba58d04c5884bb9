// The registry of engine classes: the index of a class is its class id, and controls are made by id
// or by name. The slots and their order come from one fixed table, which the classes hand over as
// they register (the document owns it, since its ids are the document format); each class's code plugs
// its class-info into its slot when it is part of the program.
#pragma once

#include "core/Forward.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

class ClassInfo;

// One row of the fixed class table: id, name and the name of the base class.
struct ClassTableEntry {
    int32_t id;
    const char* name;
    const char* baseName;
};

class ClassRegistry {
public:
    // The one registry, made on first use so that class-infos of any file can register during static
    // initialisation.
    static ClassRegistry& Get();

    ClassRegistry(const ClassRegistry&) = delete;
    ClassRegistry& operator=(const ClassRegistry&) = delete;

    // Takes the fixed table of slots, in id order from id 1; the slots that no class-info holds get
    // placeholders. Only the first table counts: later calls with the same table change nothing.
    void UseTable(std::span<const ClassTableEntry> table);

    // Puts a class-info into the slot of its name and returns the slot's id. A name outside the
    // table is appended and gets the next id. Before any table, the class-info takes the slot of its
    // own id (or is appended when it has none). The same class-info again changes nothing.
    int32_t Register(ClassInfo* info);

    // A new control of the class with the handle (index, magic). A class that matches nothing is a
    // fatal error; during shutdown, and for a class whose code is not in the program, the result is
    // null.
    Control* Create(int32_t classId, int32_t index, uint32_t magic);
    Control* CreateByName(const char* className, int32_t index, uint32_t magic);

    // Runs every class's StaticInit in id order; once, at start-up.
    void InitClasses();

    // The class-info of an id or name (names compare without regard to case), null when none.
    ClassInfo* Find(int32_t classId) const;
    ClassInfo* FindByName(const char* className) const;
    // Whether the class of this id has only its placeholder entry (no class-info of its own registered).
    bool IsPlaceholder(int32_t classId) const;
    // Entries including the empty entry 0.
    int32_t GetEntryCount() const { return static_cast<int32_t>(entries.size()); }

    // The slots as they stand, and every slot back as it was then: a class-info registered since gives
    // its slot back to the placeholder, a name appended since goes. A test program takes the slots after
    // static initialisation and puts them back after each test, as though each ran in a new process.
    std::vector<ClassInfo*> SaveSlots() const { return entries; }
    void RestoreSlots(const std::vector<ClassInfo*>& saved);

private:
    ClassRegistry();
    ~ClassRegistry();

    std::span<const ClassTableEntry> table;
    std::vector<ClassInfo*> entries;
    // By name with its case folded, the first entry of each name: documents name a class for every
    // object. Made again on the first look-up after the entries changed.
    mutable std::unordered_map<std::string, ClassInfo*> byName;
    mutable bool byNameStale = true;
    // By id: the placeholder made for the slot, or null.
    std::vector<std::unique_ptr<ClassInfo>> placeholders;
};
