// The default property tables of the object classes.
#include "document/DefaultPropTables.h"

// Keeps a list of property tables it does not own, each with a copy of its row values taken at
// registration. Resetting writes those copies back; clearing empties the tables themselves and
// drops the list.
DefaultPropTableRegistry& DefaultPropTableRegistry::Get() {
    static DefaultPropTableRegistry s_registry;
    return s_registry;
}

void DefaultPropTableRegistry::Register(int32_t classId, Props* table) {
    if (classId == 0 || table == nullptr) {
        return;
    }
    Entry entry;
    entry.classId = classId;
    entry.table = table;
    for (const Prop& row : *table) {
        entry.factoryValues.push_back(row.value);
    }
    entries.push_back(std::move(entry));
}

void DefaultPropTableRegistry::ResetAll() {
    for (Entry& entry : entries) {
        Props& table = *entry.table;
        // A table may have gained or lost rows since it was registered; only positions present in
        // both are restored, and later rows keep their values.
        const int32_t count = std::min(table.GetCount(), static_cast<int32_t>(entry.factoryValues.size()));
        for (int32_t i = 0; i < count; ++i) {
            table[i].value = entry.factoryValues[static_cast<size_t>(i)];
        }
    }
}

void DefaultPropTableRegistry::ClearTables() {
    for (Entry& entry : entries) {
        entry.table->Clear();
    }
    entries.clear();
}

void AppendRowsAfterTitle(Props& table, const Props& base) {
    for (int32_t i = 1; i < base.GetCount(); ++i) {
        table.Add(base[i]);
    }
}
