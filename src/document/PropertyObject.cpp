// The property overrides of every object whose class states its properties in a table.
#include "document/PropertyObject.h"

#include "core/TextFormat.h"
#include "document/DocumentStrings.h"
#include "document/PropertyTable.h"

void PropertyObject::Load(Persist* reader) {
    Object::Load(reader);
    GetClassProperties().LoadKeys(*this, *reader);
    OnLoaded();
}

void PropertyObject::Save(Persist* writer) {
    Object::Save(writer);
    GetClassProperties().SaveKeys(*this, *writer);
}

void PropertyObject::SetProp(int32_t id, const char* text, const Blob* blob) {
    GetClassProperties().SetObjectProp(*this, id, text, blob);
}

void PropertyObject::GetPropText(int32_t id, std::string& text, Blob* blob) {
    GetClassProperties().GetObjectPropText(*this, id, text, blob);
}

void PropertyObject::GetProps(Props& list) {
    if (list.IsEmpty()) {
        const PanelTitle title = GetPanelTitle();
        list.Add(Prop(title.row, FormatStringText(DocumentString(DocumentStringId::EditFormat), title.label.c_str()),
                      PropType::PropTitle));
    }
    GetClassProperties().AppendObjectRows(*this, list);
}
