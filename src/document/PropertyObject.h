// An object whose properties are stated in one table (document/PropertyTable.h). Its keys follow
// Object's (or, at a negative place, come before them), its panel rows follow its title, and the panel's values and
// undo texts go through the table: the overrides are written here once, and a class gives only its table, its title and
// what a load rebuilds.
#pragma once

#include "document/Object.h"

#include <cstdint>
#include <string>

class ObjectProperties;

class PropertyObject : public Object {
public:
    using Object::Object;

    void Load(Persist* reader) override;
    void Save(Persist* writer) override;
    void SetProp(int32_t id, const char* text, const Blob* blob) override;
    void GetPropText(int32_t id, std::string& text, Blob* blob) override;
    void GetProps(Props& list) override;

protected:
    // The panel's title row: its id and the class's label, shown as "Edit <label>".
    struct PanelTitle {
        int32_t row;
        std::string label;
    };

    // The table of the object's class; a derived class that shows other rows of the same properties
    // gives its own.
    virtual const ObjectProperties& GetClassProperties() const = 0;
    // The title, shown when the panel starts with this object's rows (a panel over several classes
    // keeps the first one's).
    virtual PanelTitle GetPanelTitle() const = 0;
    // After a document gave the object its keys: what they shape is built again.
    virtual void OnLoaded() {}
};
