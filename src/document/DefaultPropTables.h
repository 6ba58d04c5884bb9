// The registry of the Add tools' default property tables: every concrete object class builds one
// table once and registers it under its class id, with the values the table had then as its factory
// values. Documents store the tables by position in the "[DefaultProps]" block, so the registration
// order must be the same for the program that writes a document and the one that reads it.
#pragma once

#include "core/Forward.h"
#include "document/Props.h"

#include <cstdint>
#include <string>
#include <vector>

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
    // Empties every registered table and forgets them all, so that each is built and registered again
    // when it is next asked for, in the order asked: what a new process finds. The program does this when
    // it ends, a test program between its tests.
    void ClearTables();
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

// The block as a document holds it, read into copies of the tables before any table changes: the
// copies of the tables read, in registration order, up to a mismatching one.
struct DefaultPropsBlock {
    std::vector<Props> tables;
};
// Reads the block into copies; the program's tables stay as they are. False when the reader finds no
// block (its search then ran to the end, or to an empty line).
bool ReadDefaultProps(Persist& reader, DefaultPropsBlock& block);
// Gives the tables read their new values.
void ApplyDefaultProps(const DefaultPropsBlock& block);
// Both at once.
void ReadDefaultProps(Persist& reader);
void WriteDefaultProps(Persist& writer);
