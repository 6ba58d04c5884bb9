// The class registry: slots from the fixed class table, placeholders for classes whose code is not in
// the program, lookup by id and by name.
#include "core/ClassRegistry.h"

#include "core/App.h"
#include "core/ClassInfo.h"
#include "platform/system/TextCase.h"

#include <cstring>

namespace {

// Stands in a slot until the class's own class-info registers: it keeps the slot's id and name, so
// ids never shift, and makes no controls.
class PlaceholderClassInfo final : public ClassInfo {
public:
    explicit PlaceholderClassInfo(const ClassTableEntry& row) : entry(row) {}

    Control* Create(int32_t, uint32_t) override {
        // Only logged, unlike an unknown class, which Create and CreateByName treat as a fatal
        // error.
        App::Get().Log("ClassRegistry::Create: class %s is not available in this program", entry.name);
        return nullptr;
    }
    int32_t GetClassId() const override { return entry.id; }
    const char* GetName() const override { return entry.name; }

private:
    ClassTableEntry entry;
};

} // namespace

ClassRegistry& ClassRegistry::Get() {
    static ClassRegistry s_registry;
    return s_registry;
}

// Entry 0 stays empty so that the first class has id 1 and an id is its entry's index.
ClassRegistry::ClassRegistry() : entries(1, nullptr), placeholders(1) {}

ClassRegistry::~ClassRegistry() = default;

void ClassRegistry::UseTable(std::span<const ClassTableEntry> slots) {
    if (!table.empty() || slots.empty()) {
        return;
    }
    byNameStale = true;
    // The span borrows the rows, so the table must outlive the registry.
    table = slots;
    // The class-infos that registered before the table keep their slots; one whose id is not its
    // name's slot moves there.
    std::vector<ClassInfo*> early(entries.begin() + 1, entries.end());
    // Ids index these lists directly, so the rows must carry ids from 1 to the table's size: three
    // rows make four entries, with entry 0 empty. The early class-infos were copied out first
    // because this wipes them.
    entries.assign(table.size() + 1, nullptr);
    placeholders.clear();
    placeholders.resize(table.size() + 1);
    for (const ClassTableEntry& entry : table) {
        placeholders[static_cast<size_t>(entry.id)] = std::make_unique<PlaceholderClassInfo>(entry);
        entries[static_cast<size_t>(entry.id)] = placeholders[static_cast<size_t>(entry.id)].get();
    }
    // Runs after the table and placeholders are in place, so Register now goes by name and finds
    // each slot free to take. Names outside the table are appended behind the slots in their
    // earlier order.
    for (ClassInfo* info : early) {
        if (info != nullptr) {
            Register(info);
        }
    }
}

int32_t ClassRegistry::Register(ClassInfo* info) {
    if (info == nullptr) {
        App::Get().Log("ClassRegistry::Register: no class info");
        return 0;
    }
    // Marked before the outcome is known; when nothing changes, the only cost is one rebuild of
    // the name map.
    byNameStale = true;
    if (table.empty()) {
        const int32_t id = info->GetClassId();
        if (id <= 0) {
            entries.push_back(info);
            return static_cast<int32_t>(entries.size()) - 1;
        }
        if (static_cast<size_t>(id) >= entries.size()) {
            // Ids may arrive in any order. With only entry 0 present, id 5 grows the list to six,
            // and entries 1 to 4 stay null until their classes register, which is why the loops
            // over entries test for null.
            entries.resize(static_cast<size_t>(id) + 1, nullptr);
        }
        if (entries[static_cast<size_t>(id)] == info) {
            return id;
        }
        if (entries[static_cast<size_t>(id)] != nullptr) {
            App::Get().Log("ClassRegistry::Register: class %s registered twice", info->GetName());
            return id;
        }
        entries[static_cast<size_t>(id)] = info;
        return id;
    }
    for (const ClassTableEntry& entry : table) {
        if (std::strcmp(entry.name, info->GetName()) != 0) {
            continue;
        }
        if (entries[static_cast<size_t>(entry.id)] == info) {
            return entry.id;
        }
        // The first class-info to take a slot keeps it; a second one of the same name is logged
        // and gets the slot's id back without being stored.
        if (!IsPlaceholder(entry.id)) {
            App::Get().Log("ClassRegistry::Register: class %s registered twice", entry.name);
            return entry.id;
        }
        // The name decides the slot. A differing id is only logged, and the class-info still goes
        // in.
        if (info->GetClassId() != entry.id) {
            App::Get().Log("ClassRegistry::Register: class %s claims id %d, its slot is %d", entry.name,
                           info->GetClassId(), entry.id);
        }
        entries[static_cast<size_t>(entry.id)] = info;
        return entry.id;
    }
    // Appended names start right after the table's slots, at index 4 for a table of three. Finding
    // the same class-info there keeps a repeated call from appending it twice.
    for (size_t i = table.size() + 1; i < entries.size(); ++i) {
        if (entries[i] == info) {
            return static_cast<int32_t>(i);
        }
    }
    entries.push_back(info);
    return static_cast<int32_t>(entries.size()) - 1;
}

void ClassRegistry::RestoreSlots(const std::vector<ClassInfo*>& saved) {
    // The fixed slots stay whatever was saved: a saved list never has fewer.
    if (saved.size() < placeholders.size()) {
        App::Get().Log("ClassRegistry::RestoreSlots: %zu slots saved, the table has %zu", saved.size(),
                       placeholders.size());
        return;
    }
    // Saved pointers to placeholders are still good, because UseTable makes the placeholders once
    // and taking over a slot does not destroy them.
    entries = saved;
    byNameStale = true;
}

ClassInfo* ClassRegistry::Find(int32_t classId) const {
    // Compares the id each class-info reports and does not index by it, so an id out of range
    // simply finds nothing. Where two report the same id, the lower entry wins.
    for (size_t i = 1; i < entries.size(); ++i) {
        if (entries[i] != nullptr && entries[i]->GetClassId() == classId) {
            return entries[i];
        }
    }
    return nullptr;
}

ClassInfo* ClassRegistry::FindByName(const char* className) const {
    if (className == nullptr) {
        return nullptr;
    }
    const auto folded = [](const char* name) {
        std::string key(name);
        for (char& c : key) {
            c = Platform::ToLowerAscii(c);
        }
        return key;
    };
    // The map is rebuilt here, inside a const look-up, so even look-ups must not run at the same
    // time on several threads.
    if (byNameStale) {
        byName.clear();
        for (size_t i = 1; i < entries.size(); ++i) {
            if (entries[i] != nullptr) {
                // emplace leaves a key that is already there alone, so of names differing only in
                // case the lowest entry is found.
                byName.emplace(folded(entries[i]->GetName()), entries[i]);
            }
        }
        byNameStale = false;
    }
    const auto found = byName.find(folded(className));
    return found != byName.end() ? found->second : nullptr;
}

bool ClassRegistry::IsPlaceholder(int32_t classId) const {
    // Before a table is installed, placeholders holds only its empty entry 0, so the answer is
    // false for every id. The bound also covers entries, which RestoreSlots never lets become
    // shorter than placeholders.
    if (classId < 1 || classId >= static_cast<int32_t>(placeholders.size())) {
        return false;
    }
    const ClassInfo* placeholder = placeholders[static_cast<size_t>(classId)].get();
    return placeholder != nullptr && entries[static_cast<size_t>(classId)] == placeholder;
}

Control* ClassRegistry::Create(int32_t classId, int32_t index, uint32_t magic) {
    ClassInfo* info = Find(classId);
    if (info == nullptr) {
        // Returns only while the program is shutting down; the caller then gets nothing.
        App::Get().FatalError("Control class %d not found", classId);
        return nullptr;
    }
    // For a slot still held by its placeholder this logs and gives null, so callers must expect
    // null outside shutdown too.
    return info->Create(index, magic);
}

Control* ClassRegistry::CreateByName(const char* className, int32_t index, uint32_t magic) {
    ClassInfo* info = FindByName(className);
    if (info == nullptr) {
        // A null name also ends up here, since FindByName finds nothing for it; the message gets
        // an empty string because %s needs a valid pointer.
        App::Get().FatalError("Control class %s not found", className != nullptr ? className : "");
        return nullptr;
    }
    return info->Create(index, magic);
}

void ClassRegistry::InitClasses() {
    // The size is read again on each pass, so a class appended by another's StaticInit is still
    // reached. Placeholders run the empty default.
    for (size_t i = 1; i < entries.size(); ++i) {
        if (entries[i] != nullptr) {
            entries[i]->StaticInit();
        }
    }
}
