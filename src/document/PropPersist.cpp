// Property rows and default tables in documents.
#include "core/App.h"
#include "core/Persist.h"
#include "core/TextFormat.h"
#include "document/DefaultPropTables.h"
#include "document/Props.h"

#include <cmath>

namespace {

// Writes property rows and the default tables to documents and reads them back. A row's value is
// stored under a key made from its id, after the row count of its table. The default tables carry
// no names in the document, so they are matched by their order in the registry, guarded by a table
// count and a version. Reading fills a separate block first, and ApplyDefaultProps then copies its
// values into the live tables.
std::string RowKey(int32_t id) { return "ID" + FormatInt(id); }

} // namespace

void Prop::Load(Persist& reader) { reader.ReadText(RowKey(id).c_str(), value, ""); }

void Prop::Save(Persist& writer) const { writer.WriteText(RowKey(id).c_str(), value); }

bool Props::Load(Persist& reader) {
    int32_t count = 0;
    reader.ReadInt("Count", count, 0);
    // Checked before any row is read, so a table of another size leaves the rows as they were.
    if (count != GetCount()) {
        App::Get().Log("Ignoring invalid property");
        return false;
    }
    for (Prop& row : rows) {
        row.Load(reader);
    }
    return true;
}

void Props::Save(Persist& writer) const {
    writer.WriteInt("Count", GetCount());
    for (const Prop& row : rows) {
        row.Save(writer);
    }
}

// The result tells whether the document has the section, not whether it was usable: a wrong count
// or version also returns true, with no tables in the block.
bool ReadDefaultProps(Persist& reader, DefaultPropsBlock& block) {
    block.tables.clear();
    if (!reader.SeekKey("[DefaultProps]")) {
        return false;
    }
    const DefaultPropTableRegistry& registry = DefaultPropTableRegistry::Get();
    int32_t count = 0;
    reader.ReadInt("[DefaultProps]", count, 0);
    if (count != registry.GetCount()) {
        App::Get().Log("Ignoring invalid default properties");
        return true;
    }
    uint32_t version = 0;
    reader.ReadUInt("Version", version, 0);
    if (version != DefaultPropsVersion) {
        App::Get().Log("Ignoring invalid default properties: version=%d, expected=%d", static_cast<int>(version),
                       static_cast<int>(DefaultPropsVersion));
        return true;
    }
    for (const DefaultPropTableRegistry::Entry& entry : registry.GetEntries()) {
        // The document holds just the value texts, so the copy supplies ids, types and parameters,
        // and the live table stays untouched while reading.
        Props copy = *entry.table;
        if (!copy.Load(reader)) {
            // Tables read before this one stay in the block and can still be applied.
            App::Get().Log("Ignoring invalid default properties");
            return true;
        }
        // A number row whose stored value is no finite number keeps the table's value, as a number read
        // from a document keeps its default: a new object must not take it.
        for (int32_t row = 0; row < copy.GetCount(); ++row) {
            Prop& read = copy[row];
            // An empty text is a legitimate blank value and is left alone.
            if (read.type == PropType::PropFloat && !read.value.empty() && !std::isfinite(ParseFloat(read.value))) {
                reader.ReportNonFinite(RowKey(read.id).c_str(), read.value);
                read.value = (*entry.table)[row].value;
            }
        }
        block.tables.push_back(std::move(copy));
    }
    return true;
}

void ApplyDefaultProps(const DefaultPropsBlock& block) {
    const std::vector<DefaultPropTableRegistry::Entry>& entries = DefaultPropTableRegistry::Get().GetEntries();
    // Block and registry are paired by index. A block cut short after two tables changes the first
    // two and leaves the others at their present values.
    for (size_t i = 0; i < block.tables.size() && i < entries.size(); ++i) {
        Props& table = *entries[i].table;
        const Props& read = block.tables[i];
        for (int32_t row = 0; row < table.GetCount() && row < read.GetCount(); ++row) {
            table[row].value = read[row].value;
        }
    }
}

void ReadDefaultProps(Persist& reader) {
    DefaultPropsBlock block;
    ReadDefaultProps(reader, block);
    ApplyDefaultProps(block);
}

void WriteDefaultProps(Persist& writer) {
    const DefaultPropTableRegistry& registry = DefaultPropTableRegistry::Get();
    // Count, version and tables must keep this order, which ReadDefaultProps expects.
    writer.WriteInt("[DefaultProps]", registry.GetCount());
    writer.WriteUInt("Version", DefaultPropsVersion);
    for (const DefaultPropTableRegistry::Entry& entry : registry.GetEntries()) {
        entry.table->Save(writer);
    }
}
