// The property overrides of every object whose class states its properties in a table.
#include "document/PropertyObject.h"

#include "core/TextFormat.h"
#include "document/DefaultPropTables.h"
#include "document/DocumentStrings.h"

// Passes an object's loading, saving, editing and panel rows on to the property table of its
// class. Load and Save go through the same three steps, the table's early keys, Object's own keys
// and the table's late keys, and OnLoaded runs once all values are in.
void PropertyObject::Load(Persist* reader) {
    const ObjectProperties& properties = GetClassProperties();
    properties.LoadKeys(*this, *reader, KeyGroup::BeforeObject);
    Object::Load(reader);
    properties.LoadKeys(*this, *reader, KeyGroup::AfterObject);
    OnLoaded();
}

void PropertyObject::Save(Persist* writer) {
    const ObjectProperties& properties = GetClassProperties();
    properties.SaveKeys(*this, *writer, KeyGroup::BeforeObject);
    Object::Save(writer);
    properties.SaveKeys(*this, *writer, KeyGroup::AfterObject);
}

void PropertyObject::SetProp(int32_t id, const char* text, const Blob* blob) {
    GetClassProperties().SetObjectProp(*this, id, text, blob);
}

void PropertyObject::GetPropText(int32_t id, std::string& text, Blob* blob) {
    GetClassProperties().GetObjectPropText(*this, id, text, blob);
}

void PropertyObject::GetProps(Props& list) {
    // Rows may be added to a list that another object began; its title is then kept.
    if (list.IsEmpty()) {
        const PanelTitle title = GetPanelTitle();
        list.Add(Prop(title.row, FormatStringText(DocumentString(StringId::EditFormat), title.label.c_str()),
                      PropType::PropTitle));
    }
    GetClassProperties().AppendObjectRows(*this, list);
}

void PropertyObject::BuildAddTable(Props& table, const PanelTitle& title, void (*appendRows)(Props&), int32_t classId) {
    // Rows in the table mean it was built before; going on would double them and register the
    // table again.
    if (!table.IsEmpty()) {
        return;
    }
    // Object's table has to be filled before its rows are copied below.
    Object::BuildDefaultProps();
    table.Add(Prop(title.row, FormatStringText(DocumentString(StringId::AddFormat), title.label.c_str()),
                   PropType::PropTitle));
    AppendRowsAfterTitle(table, Object::GetDefaultProps());
    appendRows(table);
    // The registry is given the table's address, so the table must outlive its use there.
    DefaultPropTableRegistry::Get().Register(classId, &table);
}
