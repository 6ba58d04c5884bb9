// An object whose properties are stated in one table (document/PropertyTable.h). Its keys follow
// Object's (or, at a negative place, come before them), its panel rows follow its title, and the panel's values and
// undo texts go through the table: the overrides are written here once, and a class gives only its table, its title and
// what a load rebuilds. PropertyClass gives a class the rest once: its Add tool's table and the overrides that reach
// its table and title.
#pragma once

#include "document/Object.h"
#include "document/PropertyTable.h"

#include <cstdint>
#include <string>

class PropertyObject : public Object {
public:
    using Object::Object;

    // The panel's title row: its id and the class's label, shown as "Edit <label>" (and "Add <label>" in
    // the Add tool's table).
    struct PanelTitle {
        int32_t row;
        std::string label;
    };

    void Load(Persist* reader) override;
    void Save(Persist* writer) override;
    void SetProp(int32_t id, const char* text, const Blob* blob) override;
    void GetPropText(int32_t id, std::string& text, Blob* blob) override;
    void GetProps(Props& list) override;

protected:
    // The table of the object's class; a derived class that shows other rows of the same properties
    // gives its own.
    virtual const ObjectProperties& GetClassProperties() const = 0;
    // The title, shown when the panel starts with this object's rows (a panel over several classes
    // keeps the first one's).
    virtual PanelTitle GetPanelTitle() const = 0;
    // After a document gave the object its keys: what they shape is built again.
    virtual void OnLoaded() {}

    // Builds an Add tool's table unless it is built already: "Add <label>" in the title row, the rows
    // of Object's table after its title, then the class's rows; registered under the class id.
    static void BuildAddTable(Props& table, const PanelTitle& title, void (*appendRows)(Props&), int32_t classId);
};

// Class T over Base (PropertyObject or a class derived from it), with its properties in the table
// T::GetPropertyTable() and its title in T::GetTitle(). Its Add tool's table is built from the table at
// start-up; a class whose Add table has rows of more than its table gives its own AppendAddRows.
// Documents keep the Add tables in the order they were registered, and a base's table is registered before
// its derived classes' unless the class clears BaseTableFirst.
template <class T, class Base = PropertyObject> class PropertyClass : public Base {
public:
    using Base::Base;

    static constexpr bool BaseTableFirst = true;

    static Props& GetDefaultProps() {
        static Props s_table;
        return s_table;
    }
    static void BuildDefaultProps() {
        if (!GetDefaultProps().IsEmpty()) {
            return;
        }
        if constexpr (T::BaseTableFirst) {
            Base::BuildDefaultProps();
        }
        PropertyObject::BuildAddTable(GetDefaultProps(), T::GetTitle(), &T::AppendAddRows, T::ClassId);
    }
    static void StaticInit() { BuildDefaultProps(); }
    static void AppendAddRows(Props& table) { T::GetPropertyTable().AppendAddRows(table); }

protected:
    const ObjectProperties& GetClassProperties() const override { return T::GetPropertyTable(); }
    PropertyObject::PanelTitle GetPanelTitle() const override { return T::GetTitle(); }
};
