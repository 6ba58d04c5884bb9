// The registry of the Add tools' default property tables: every concrete object class builds one
// table once and registers it under its class id, with the values the table had then as its factory
// values. Documents store the tables by position in the "[DefaultProps]" block, so the registration
// order must be the same for the program that writes a document and the one that reads it.
#pragma once

#include "document/Props.h"

#include <cstdint>
#include <string>
#include <vector>

class Persist;

class DefaultPropTableRegistry {
public:
    struct Entry {
        int32_t classId = 0;
        Props* table = nullptr; // not owned
        std::vector<std::string> factoryValues;
    };

    static DefaultPropTableRegistry& Get();

    // Appends an entry for a class id other than 0.
    void Register(int32_t classId, Props* table);
    // Every table back to its factory values, row by row.
    void ResetAll();
    void Clear();
    const std::vector<Entry>& GetEntries() const { return entries; }
    int32_t GetCount() const { return static_cast<int32_t>(entries.size()); }

private:
    std::vector<Entry> entries;
};

inline void ResetDefaultProps() { DefaultPropTableRegistry::Get().ResetAll(); }

// Appends the rows of a base class's table after its title row.
void AppendRowsAfterTitle(Props& table, const Props& base);

// The document's "[DefaultProps]" block: the number of tables, the version, then each table's rows.
// A block that does not match the program's tables is ignored with a log line; the tables read before
// a mismatching one keep their new values.
constexpr uint32_t DefaultPropsVersion = 272;
void ReadDefaultProps(Persist& reader);
void WriteDefaultProps(Persist& writer);
