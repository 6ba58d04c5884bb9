// Property rows and default tables in documents.
#include "core/App.h"
#include "core/Persist.h"
#include "core/TextFormat.h"
#include "document/DefaultPropTables.h"
#include "document/Props.h"

namespace {

std::string RowKey(int32_t id) { return "ID" + FormatInt(id); }

} // namespace

void Prop::Load(Persist& reader) { reader.ReadText(RowKey(id).c_str(), value, ""); }

void Prop::Save(Persist& writer) const { writer.WriteText(RowKey(id).c_str(), value); }

bool Props::Load(Persist& reader) {
    int32_t count = 0;
    reader.ReadInt("Count", count, 0);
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

void ReadDefaultProps(Persist& reader) {
    if (!reader.SeekKey("[DefaultProps]")) {
        return;
    }
    const DefaultPropTableRegistry& registry = DefaultPropTableRegistry::Get();
    int32_t count = 0;
    reader.ReadInt("[DefaultProps]", count, 0);
    if (count != registry.GetCount()) {
        App::Get().Log("Ignoring invalid default properties");
        return;
    }
    uint32_t version = 0;
    reader.ReadUInt("Version", version, 0);
    if (version != DefaultPropsVersion) {
        App::Get().Log("Ignoring invalid default properties: version=%d, expected=%d", static_cast<int>(version),
                       static_cast<int>(DefaultPropsVersion));
        return;
    }
    for (const DefaultPropTableRegistry::Entry& entry : registry.GetEntries()) {
        if (!entry.table->Load(reader)) {
            App::Get().Log("Ignoring invalid default properties");
            return;
        }
    }
}

void WriteDefaultProps(Persist& writer) {
    const DefaultPropTableRegistry& registry = DefaultPropTableRegistry::Get();
    writer.WriteInt("[DefaultProps]", registry.GetCount());
    writer.WriteUInt("Version", DefaultPropsVersion);
    for (const DefaultPropTableRegistry::Entry& entry : registry.GetEntries()) {
        entry.table->Save(writer);
    }
}
