// A texture an object holds, as the value of a property: the texture's name, and for a name the texture
// of the library (none for the empty name).
#pragma once

#include "core/Resource.h"
#include "document/PropertyTable.h"
#include "render/Texture.h"
#include "render/TextureLibrary.h"

#include <string>
#include <type_traits>

// The texture of the name, none for the empty name.
inline Texture* TextureOrNone(const std::string& name) { return name.empty() ? nullptr : ::GetTexture(name, false); }

// A base class's table (Table) may name a derived class's texture.
template <auto Field, class Table = typename PropertyDetail::MemberOf<decltype(Field)>::Class>
PropertyAccess<Table> TextureMember() {
    using Class = typename PropertyDetail::MemberOf<decltype(Field)>::Class;
    static_assert(std::is_base_of_v<Table, Class>);
    PropertyAccess<Table> access;
    access.get = [](Table& object) -> PropertyValue {
        const auto& held = static_cast<Class&>(object).*Field;
        return held ? held->GetName() : std::string();
    };
    access.set = [](Table& object, const PropertyValue& value) {
        static_cast<Class&>(object).*Field = TextureOrNone(PropertyDetail::TextOf(value));
    };
    return access;
}
