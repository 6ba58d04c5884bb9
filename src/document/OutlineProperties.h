// The properties of objects laid along a control-point outline: whether the outline is closed, how sharp
// its corners are and the values of its channels. The class T reaches its outline through GetOutline() and builds
// itself again through Rebuild() unless it names another builder; the outline's own keys keep both values.
#pragma once

#include "document/ControlPointOutline.h"
#include "document/PropertyTable.h"

template <class T> Property<T> ClosedProperty(int32_t id, const char* label) {
    return Property<T>(id)
        .Row(PlainRow(PropType::PropCheckbox, label))
        .AddValue(0)
        .Access({[](T& object) -> PropertyValue { return object.GetOutline()->IsClosed() ? 1 : 0; },
                 [](T& object, const PropertyValue& value) {
                     object.GetOutline()->SetClosed(PropertyDetail::AsInt(value) > 0);
                 }})
        .Changed([](T& object) { object.Rebuild(); });
}

// The row shows the first corner's sharpness; its text carries every corner's, for undo. After a change
// the outline took, the object's Then runs.
template <class T, void (T::*Then)() = &T::Rebuild>
Property<T> SharpnessProperty(int32_t id, const PropertyRow& row = NumberRow(UnitKind::Number, 0, 0.0f, 100.0f,
                                                                             "Corner sharpness")) {
    return Property<T>(id)
        .Row(row)
        .AddValue(0.0f)
        .Access({[](T& object) -> PropertyValue { return object.GetOutline()->GetSharpness(); }})
        .Text(
            [](T& object, std::string& text, Blob* blob) {
                Blob unused;
                object.GetOutline()->GetSharpnessText(text, blob != nullptr ? *blob : unused);
            },
            [](T& object, const char* text, const Blob* blob) {
                if (object.GetOutline()->SetSharpnessText(text, blob)) {
                    (object.*Then)();
                }
            });
}

// A channel of the outline as a row: its value is the first point's, its text carries every point's. After
// a change the outline took, the object's Then runs, when it has one.
template <class T, int32_t Channel, void (T::*Then)() = nullptr>
Property<T> ChannelProperty(int32_t id, const PropertyRow& row, float addValue) {
    return Property<T>(id)
        .Row(row)
        .AddValue(addValue)
        .Access({[](T& object) -> PropertyValue { return object.GetOutline()->GetChannelValue(Channel); }})
        .Text(
            [](T& object, std::string& text, Blob* blob) {
                Blob unused;
                object.GetOutline()->GetChannelText(Channel, text, blob != nullptr ? *blob : unused);
            },
            [](T& object, const char* text, const Blob* blob) {
                // A plain test: a builder defined in another file is no constant to the compiler.
                if (object.GetOutline()->SetChannelValueText(Channel, text, blob) && Then != nullptr) {
                    (object.*Then)();
                }
            });
}

// The outline's first channel as a check box: on, off, or blank where the selected points differ. Its text
// carries every point's value, for undo.
template <class T, void (T::*Then)() = nullptr>
Property<T> FlagChannelProperty(int32_t id, const char* label, int32_t addValue) {
    return ChannelProperty<T, 0, Then>(id, PlainRow(PropType::PropCheckbox, label), float(addValue))
        .AddValue(addValue)
        .Access({[](T& object) -> PropertyValue { return GetOutlineChannelCheck(&object); }});
}
