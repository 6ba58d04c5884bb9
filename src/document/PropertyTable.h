// A class's properties stated once. Each entry is one row of the property panel and the document key
// its value is kept under, with the row's look, the Add tool's value and how the value is read from and
// written to the object. Load, Save, SetProp, GetPropText, the panel rows and the Add table are written
// once, here, over the entries: a class lists its table and calls these from its overrides.
#pragma once

#include "core/Forward.h"
#include "document/Blob.h"
#include "document/Forward.h"
#include "document/Props.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

// A property's value in the kind its key and its row keep it in: a number, an integer (choices, check
// boxes), a colour or other unsigned bits, or a text.
using PropertyValue = std::variant<float, int32_t, uint32_t, std::string>;

// How a row looks in the panel. For number rows the unit, precision, hard limits and slider limits
// (PropFloatNone and PropFloatBlank stand for the hard ones); for choices the label and options in
// one text; for art rows the folder the art browser opens.
struct PropertyRow {
    PropType type = PropType::PropStatic;
    const char* label = "";
    // A text of the program's string table (its first part) in place of the label, taken when the row is
    // made.
    int32_t labelText = 0;
    // Or a label made when the row is made (options that depend on the machine).
    std::string (*labelOf)() = nullptr;
    UnitKind unit = UnitKind::Number;
    int32_t precision = 0;
    float hardMin = 0.0f;
    float hardMax = 0.0f;
    float sliderMin = PropFloatNone;
    float sliderMax = PropFloatBlank;
    const char* folder = "";
    // A whole-number row: its limits are written as integers.
    bool wholeNumbers = false;
};

// The row builders the tables use.
inline PropertyRow NumberRow(UnitKind unit, int32_t precision, float hardMin, float hardMax, const char* label,
                             float sliderMin = PropFloatNone, float sliderMax = PropFloatBlank) {
    PropertyRow row;
    row.type = PropType::PropFloat;
    row.label = label;
    row.unit = unit;
    row.precision = precision;
    row.hardMin = hardMin;
    row.hardMax = hardMax;
    row.sliderMin = sliderMin;
    row.sliderMax = sliderMax;
    return row;
}
inline PropertyRow NumberRow(UnitKind unit, int32_t precision, float hardMin, float hardMax, int32_t labelText,
                             float sliderMin = PropFloatNone, float sliderMax = PropFloatBlank) {
    PropertyRow row = NumberRow(unit, precision, hardMin, hardMax, "", sliderMin, sliderMax);
    row.labelText = labelText;
    return row;
}
inline PropertyRow WholeNumberRow(int32_t minimum, int32_t maximum, const char* label) {
    PropertyRow row = NumberRow(UnitKind::Number, 0, float(minimum), float(maximum), label);
    row.wholeNumbers = true;
    return row;
}
inline PropertyRow ArtRow(PropType type, const char* label, const char* folder) {
    PropertyRow row;
    row.type = type;
    row.label = label;
    row.folder = folder;
    return row;
}
inline PropertyRow PlainRow(PropType type, const char* label) {
    PropertyRow row;
    row.type = type;
    row.label = label;
    return row;
}
inline PropertyRow PlainRow(PropType type, int32_t labelText) {
    PropertyRow row = PlainRow(type, "");
    row.labelText = labelText;
    return row;
}
inline PropertyRow PlainRow(PropType type, std::string (*labelOf)()) {
    PropertyRow row = PlainRow(type, "");
    row.labelOf = labelOf;
    return row;
}
// The row with a label made when the row is made.
inline PropertyRow LabelledBy(PropertyRow row, std::string (*labelOf)()) {
    row.labelOf = labelOf;
    return row;
}
inline PropertyRow ArtRow(PropType type, int32_t labelText, const char* folder) {
    PropertyRow row = ArtRow(type, "", folder);
    row.labelText = labelText;
    return row;
}

// The entry flags.
namespace PropertyFlags {
// The row is not on the object's panel, or not in the Add tool's table.
inline constexpr uint32_t NotOnPanel = 0x1;
inline constexpr uint32_t NotInAddTable = 0x2;
// A text key kept as a multi-line text.
inline constexpr uint32_t MultiLine = 0x4;
// A missing key reads as the Add tool's value rather than as zero or the empty text.
inline constexpr uint32_t MissingIsAddValue = 0x8;
// A number key that is not finite reads as a value of its own (NonFiniteReadsAs).
inline constexpr uint32_t NonFiniteGiven = 0x10;
} // namespace PropertyFlags

// How a property's value is read from the object and given to it.
template <class T> struct PropertyAccess {
    PropertyValue (*get)(T&) = nullptr;
    void (*set)(T&, const PropertyValue&) = nullptr;
};

template <class T> struct Property {
    using KeyWriter = void (*)(T&, Persist&);
    using KeyReader = void (*)(T&, Persist&);
    using TextGetter = void (*)(T&, std::string&, Blob*);
    using TextSetter = void (*)(T&, const char*, const Blob*);

    explicit Property(int32_t rowId = 0) : id(rowId) {}

    // The entry is stated as a chain: Property<Foo>(PropBar).Key("Bar").Row(...).AddValue(...).Access(...).
    Property Key(const char* name) const { return With(&Property::key, name); }
    Property Row(const PropertyRow& look) const { return With(&Property::row, look); }
    Property AddValue(const PropertyValue& value) const { return With(&Property::addValue, value); }
    Property Access(const PropertyAccess<T>& how) const { return With(&Property::access, how); }
    Property Changed(void (*then)(T&)) const { return With(&Property::changed, then); }
    Property Flags(uint32_t bits) const { return With(&Property::flags, flags | bits); }
    Property KeyAt(int32_t place) const { return With(&Property::keyAt, place); }
    Property NonFiniteReadsAs(float value) const {
        return With(&Property::nonFinite, PropertyValue(value)).Flags(PropertyFlags::NonFiniteGiven);
    }
    Property Keys(KeyWriter writer, KeyReader reader) const {
        return With(&Property::writeKeys, writer).With(&Property::readKeys, reader);
    }
    Property Text(TextGetter getter, TextSetter setter) const {
        return With(&Property::getText, getter).With(&Property::setText, setter);
    }

    // The row id, 0 for keys with no row of their own.
    int32_t id = 0;
    // The document key, null for rows that no document keeps.
    const char* key = nullptr;
    PropertyRow row;
    // The Add tool's value; its kind is the kind of the property.
    PropertyValue addValue = 0.0f;
    // None for rows that carry no value (sections, toggles, buttons); no setter for rows that only show one.
    PropertyAccess<T> access;
    // Run after the panel gave a value (not after a document did).
    void (*changed)(T&) = nullptr;
    uint32_t flags = 0;
    // Where the key goes among the keys when they do not go in the rows' order (1 first; 0 keeps the
    // table's order). A negative place puts it before Object's own keys, the most negative first.
    int32_t keyAt = 0;
    // What a number key that is not finite reads as, with NonFiniteGiven; otherwise what a missing one does.
    PropertyValue nonFinite = 0.0f;
    // Keys that are not one value (a rectangle, an outline): written and read by the class, in the
    // table's order.
    KeyWriter writeKeys = nullptr;
    KeyReader readKeys = nullptr;
    // Rows whose text is more than their value (undo state in a blob): read and given by the class.
    TextGetter getText = nullptr;
    TextSetter setText = nullptr;

private:
    template <class F, class V> Property With(F Property::*field, const V& value) const {
        Property copy = *this;
        copy.*field = value;
        return copy;
    }
};

// The value getter and setter of a data member (bools are kept as integers).
namespace PropertyDetail {
template <class> struct MemberOf;
template <class C, class M> struct MemberOf<M C::*> {
    using Class = C;
    using Type = M;
};
template <class M> using StoredAs = std::conditional_t<std::is_same_v<M, bool>, int32_t, M>;
float AsFloat(const PropertyValue& value);
int32_t AsInt(const PropertyValue& value);
uint32_t AsUInt(const PropertyValue& value);
std::string TextOf(const PropertyValue& value);
// The value in another kind (a table may give an integer where the member is a number).
template <class S> S As(const PropertyValue& value) {
    if constexpr (std::is_same_v<S, float>) {
        return AsFloat(value);
    } else if constexpr (std::is_same_v<S, int32_t>) {
        return AsInt(value);
    } else if constexpr (std::is_same_v<S, uint32_t>) {
        return AsUInt(value);
    } else {
        return TextOf(value);
    }
}
} // namespace PropertyDetail

// A table of a base class that one derived class uses alone (its own copy of the base's table) names
// the base as Table and reaches the derived class's member.
template <auto Field, class Table = typename PropertyDetail::MemberOf<decltype(Field)>::Class> constexpr auto Member() {
    using Traits = PropertyDetail::MemberOf<decltype(Field)>;
    using Class = typename Traits::Class;
    using Type = typename Traits::Type;
    using Stored = PropertyDetail::StoredAs<Type>;
    static_assert(std::is_base_of_v<Table, Class>);
    PropertyAccess<Table> access;
    access.get = [](Table& object) -> PropertyValue { return Stored(static_cast<Class&>(object).*Field); };
    access.set = [](Table& object, const PropertyValue& value) {
        const Stored held = PropertyDetail::As<Stored>(value);
        if constexpr (std::is_same_v<Type, bool>) {
            static_cast<Class&>(object).*Field = held > 0;
        } else {
            static_cast<Class&>(object).*Field = held;
        }
    };
    return access;
}

// The kind-dependent work of the table, apart from the class.
namespace PropertyDetail {
// The text as a value of the same kind as the model.
PropertyValue ParseLike(const PropertyValue& model, const char* text);
// The zero or empty value of the model's kind.
PropertyValue ZeroLike(const PropertyValue& model);
// The value in the model's kind.
PropertyValue ConvertLike(const PropertyValue& model, const PropertyValue& value);
void WriteKey(Persist& writer, const char* key, const PropertyValue& value, uint32_t flags);
PropertyValue ReadKey(Persist& reader, const char* key, const PropertyValue& missing, const PropertyValue& nonFinite,
                      uint32_t flags);
Prop MakeRow(int32_t id, const PropertyRow& row, const PropertyValue* value);
} // namespace PropertyDetail

// The keys of a table that go before Object's own keys (a negative place), or the others.
enum class KeyGroup { BeforeObject, AfterObject };

// A table as the objects of its class reach it, whatever the class: what PropertyObject's overrides call.
class ObjectProperties {
public:
    virtual void SaveKeys(Object& object, Persist& writer, KeyGroup group) const = 0;
    virtual void LoadKeys(Object& object, Persist& reader, KeyGroup group) const = 0;
    virtual bool SetObjectProp(Object& object, int32_t id, const char* text, const Blob* blob) const = 0;
    virtual bool GetObjectPropText(Object& object, int32_t id, std::string& text, Blob* blob) const = 0;
    virtual void AppendObjectRows(Object& object, Props& list) const = 0;

protected:
    ~ObjectProperties() = default;
};

template <class T> class PropertyTable : public ObjectProperties {
public:
    PropertyTable(std::initializer_list<Property<T>> list) : entries(list) { OrderKeys(); }

    // A copy for a derived class: these rows shown nowhere (their keys stay), and others with another look.
    PropertyTable WithoutRows(std::initializer_list<int32_t> ids) const {
        PropertyTable copy = *this;
        for (Property<T>& entry : copy.entries) {
            for (int32_t id : ids) {
                if (entry.id == id) {
                    entry.flags |= PropertyFlags::NotOnPanel | PropertyFlags::NotInAddTable;
                }
            }
        }
        return copy;
    }
    PropertyTable WithRow(int32_t id, const PropertyRow& row) const {
        PropertyTable copy = *this;
        for (Property<T>& entry : copy.entries) {
            if (entry.id == id) {
                entry.row = row;
            }
        }
        return copy;
    }
    PropertyTable WithRow(int32_t id, const PropertyRow& row, const PropertyValue& addValue) const {
        return WithRow(id, row).WithAddValue(id, addValue);
    }
    PropertyTable WithAddValue(int32_t id, const PropertyValue& addValue) const {
        PropertyTable copy = *this;
        for (Property<T>& entry : copy.entries) {
            if (entry.id == id) {
                entry.addValue = addValue;
            }
        }
        return copy;
    }

    // A copy with the entry of a row stated again as a whole (another look and another getter).
    PropertyTable WithEntry(const Property<T>& entry) const {
        PropertyTable copy = *this;
        for (Property<T>& existing : copy.entries) {
            if (existing.id == entry.id) {
                existing = entry;
            }
        }
        copy.OrderKeys();
        return copy;
    }

    // A copy with more entries at the end, or one after the entry of a row.
    PropertyTable Plus(std::initializer_list<Property<T>> more) const {
        PropertyTable copy = *this;
        copy.entries.insert(copy.entries.end(), more.begin(), more.end());
        copy.OrderKeys();
        return copy;
    }
    PropertyTable WithAfter(int32_t id, const Property<T>& entry) const {
        PropertyTable copy = *this;
        auto at = std::find_if(copy.entries.begin(), copy.entries.end(),
                               [id](const Property<T>& existing) { return existing.id == id; });
        copy.entries.insert(at == copy.entries.end() ? at : at + 1, entry);
        copy.OrderKeys();
        return copy;
    }
    // A copy that shows a row of the panel last, with another look (the Add tool's table stays as it
    // was). Only for rows without keys of their own, whose keys would move with them.
    PropertyTable WithRowLast(int32_t id, const PropertyRow& row) const {
        PropertyTable copy = *this;
        auto at = std::find_if(copy.entries.begin(), copy.entries.end(),
                               [id](const Property<T>& existing) { return existing.id == id; });
        if (at != copy.entries.end()) {
            Property<T> entry = *at;
            entry.row = row;
            entry.flags &= ~PropertyFlags::NotOnPanel;
            copy.entries.erase(at);
            copy.entries.push_back(entry);
        }
        copy.OrderKeys();
        return copy;
    }

    // The keys in the table's order.
    void Save(T& object, Persist& writer) const {
        Save(object, writer, KeyGroup::BeforeObject);
        Save(object, writer, KeyGroup::AfterObject);
    }
    void Save(T& object, Persist& writer, KeyGroup group) const {
        for (const uint32_t index : KeyOrder(group)) {
            const Property<T>& entry = entries[index];
            if (entry.writeKeys != nullptr) {
                entry.writeKeys(object, writer);
            } else if (entry.key != nullptr && entry.access.get != nullptr) {
                // The key keeps the kind of the Add value, whatever kind the member has.
                const PropertyValue value = PropertyDetail::ConvertLike(entry.addValue, entry.access.get(object));
                PropertyDetail::WriteKey(writer, entry.key, value, entry.flags);
            }
        }
    }
    // The keys in the table's order; a missing key gives zero, the empty text or the Add value.
    void Load(T& object, Persist& reader) const {
        Load(object, reader, KeyGroup::BeforeObject);
        Load(object, reader, KeyGroup::AfterObject);
    }
    void Load(T& object, Persist& reader, KeyGroup group) const {
        for (const uint32_t index : KeyOrder(group)) {
            const Property<T>& entry = entries[index];
            if (entry.readKeys != nullptr) {
                entry.readKeys(object, reader);
            } else if (entry.key != nullptr && entry.access.set != nullptr) {
                const PropertyValue missing = (entry.flags & PropertyFlags::MissingIsAddValue) != 0
                                                  ? entry.addValue
                                                  : PropertyDetail::ZeroLike(entry.addValue);
                const PropertyValue& nonFinite =
                    (entry.flags & PropertyFlags::NonFiniteGiven) != 0 ? entry.nonFinite : missing;
                entry.access.set(object, PropertyDetail::ReadKey(reader, entry.key, missing, nonFinite, entry.flags));
            }
        }
    }
    // False when no entry has the row (the caller may pass it on).
    bool SetProp(T& object, int32_t id, const char* text, const Blob* blob) const {
        const Property<T>* entry = Find(id);
        if (entry == nullptr) {
            return false;
        }
        if (entry->setText != nullptr) {
            entry->setText(object, text != nullptr ? text : "", blob);
            return true;
        }
        if (entry->access.set == nullptr) {
            return true;
        }
        entry->access.set(object, PropertyDetail::ParseLike(entry->addValue, text != nullptr ? text : ""));
        if (entry->changed != nullptr) {
            entry->changed(object);
        }
        return true;
    }
    bool GetPropText(T& object, int32_t id, std::string& text, Blob* blob) const {
        const Property<T>* entry = Find(id);
        if (entry == nullptr) {
            return false;
        }
        // Rows that only show a value (areas, counts) give no text.
        if (entry->getText != nullptr) {
            entry->getText(object, text, blob);
        } else if (entry->access.get != nullptr && (entry->access.set != nullptr || entry->setText != nullptr)) {
            text = PropertyDetail::TextOf(entry->access.get(object));
        }
        return true;
    }
    // Every value given to the object again through its entry, so that what an entry holds a value to
    // holds for a value set some other way too.
    void Reapply(T& object) const {
        for (const Property<T>& entry : entries) {
            if (entry.access.get != nullptr && entry.access.set != nullptr) {
                entry.access.set(object, entry.access.get(object));
            }
        }
    }
    // The object's rows, in the table's order.
    void AppendRows(T& object, Props& list) const {
        for (const Property<T>& entry : entries) {
            if (entry.id == 0 || (entry.flags & PropertyFlags::NotOnPanel) != 0) {
                continue;
            }
            if (entry.access.get != nullptr) {
                const PropertyValue value = entry.access.get(object);
                list.Add(PropertyDetail::MakeRow(entry.id, entry.row, &value));
            } else {
                list.Add(PropertyDetail::MakeRow(entry.id, entry.row, nullptr));
            }
        }
    }
    // The Add tool's rows with their values.
    void AppendAddRows(Props& list) const {
        for (const Property<T>& entry : entries) {
            if (entry.id == 0 || (entry.flags & PropertyFlags::NotInAddTable) != 0) {
                continue;
            }
            list.Add(
                PropertyDetail::MakeRow(entry.id, entry.row, entry.access.get != nullptr ? &entry.addValue : nullptr));
        }
    }

    // The same over an object of the class (a table of a plain class, as in a test, serves no object).
    void SaveKeys(Object& object, Persist& writer, KeyGroup group) const override {
        if constexpr (IsObjectClass) {
            Save(static_cast<T&>(object), writer, group);
        }
    }
    void LoadKeys(Object& object, Persist& reader, KeyGroup group) const override {
        if constexpr (IsObjectClass) {
            Load(static_cast<T&>(object), reader, group);
        }
    }
    bool SetObjectProp(Object& object, int32_t id, const char* text, const Blob* blob) const override {
        if constexpr (IsObjectClass) {
            return SetProp(static_cast<T&>(object), id, text, blob);
        }
        return false;
    }
    bool GetObjectPropText(Object& object, int32_t id, std::string& text, Blob* blob) const override {
        if constexpr (IsObjectClass) {
            return GetPropText(static_cast<T&>(object), id, text, blob);
        }
        return false;
    }
    void AppendObjectRows(Object& object, Props& list) const override {
        if constexpr (IsObjectClass) {
            AppendRows(static_cast<T&>(object), list);
        }
    }

private:
    static constexpr bool IsObjectClass = std::is_base_of_v<Object, T>;

    // The entries of each group in the order their keys stand: by place, ties in the table's order. Worked
    // out whenever entries are added, moved or restated, since every object's load and save walks them.
    void OrderKeys() {
        for (const KeyGroup group : {KeyGroup::BeforeObject, KeyGroup::AfterObject}) {
            std::vector<uint32_t>& order = keyOrders[group == KeyGroup::BeforeObject ? 0 : 1];
            order.clear();
            for (uint32_t index = 0; index < entries.size(); ++index) {
                if ((entries[index].keyAt < 0) == (group == KeyGroup::BeforeObject)) {
                    order.push_back(index);
                }
            }
            std::stable_sort(order.begin(), order.end(),
                             [this](uint32_t a, uint32_t b) { return entries[a].keyAt < entries[b].keyAt; });
        }
    }
    const std::vector<uint32_t>& KeyOrder(KeyGroup group) const {
        return keyOrders[group == KeyGroup::BeforeObject ? 0 : 1];
    }

    const Property<T>* Find(int32_t id) const {
        for (const Property<T>& entry : entries) {
            if (entry.id == id && id != 0) {
                return &entry;
            }
        }
        return nullptr;
    }

    std::vector<Property<T>> entries;
    std::vector<uint32_t> keyOrders[2];
};
