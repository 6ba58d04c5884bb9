// A texture an object holds, as the value of a property: the texture's name, and for a name the texture
// of the library (none for the empty name).
#pragma once

#include "core/Resource.h"
#include "document/PropertyTable.h"
#include "render/Texture.h"
#include "render/TextureLibrary.h"

#include <string>

// The texture of the name, none for the empty name.
inline Texture* TextureOrNone(const std::string& name) { return name.empty() ? nullptr : ::GetTexture(name, false); }

template <auto Field> PropertyAccess<typename PropertyDetail::MemberOf<decltype(Field)>::Class> TextureMember() {
    using Class = typename PropertyDetail::MemberOf<decltype(Field)>::Class;
    PropertyAccess<Class> access;
    access.get = [](Class& object) -> PropertyValue {
        return object.*Field ? (object.*Field)->GetName() : std::string();
    };
    access.set = [](Class& object, const PropertyValue& value) {
        object.*Field = TextureOrNone(PropertyDetail::TextOf(value));
    };
    return access;
}
