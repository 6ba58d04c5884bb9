// The class-info object of an engine class: makes controls of the class, names it and runs its
// one-time set-up. Every registered class has one static class-info, made with ClassInfoOf, and
// declares its identity with ENGINE_CLASS (document/EngineClass.h).
#pragma once

#include "core/ClassRegistry.h"
#include "core/Forward.h"

#include <cstdint>
#include <type_traits>

class ClassInfo {
public:
    virtual ~ClassInfo() = default;
    // A new control of the class holding the handle (index, magic); null for an abstract class.
    virtual Control* Create(int32_t index, uint32_t magic) = 0;
    // The registered id, 0 for a class that is not registered.
    virtual int32_t GetClassId() const = 0;
    // The name documents use for the class.
    virtual const char* GetName() const = 0;
    // One-time set-up at start-up; scene-object classes build their default property table here.
    virtual void StaticInit() {}
};

// The class-info of class T, which provides ClassId, ClassName and a constructor (index, magic), and
// may provide a static StaticInit and a static GetSlotTable (the fixed table of slots). Construction
// hands the registry the table and registers the class-info in the slot of T's name.
template <class T> class ClassInfoOf final : public ClassInfo {
public:
    ClassInfoOf() {
        if constexpr (requires { T::GetSlotTable(); }) {
            ClassRegistry::Get().UseTable(T::GetSlotTable());
        }
        ClassRegistry::Get().Register(this);
    }

    Control* Create(int32_t index, uint32_t magic) override {
        if constexpr (std::is_abstract_v<T>) {
            (void)index;
            (void)magic;
            return nullptr;
        } else {
            return new T(index, magic);
        }
    }
    int32_t GetClassId() const override { return T::ClassId; }
    const char* GetName() const override { return T::ClassName; }
    void StaticInit() override {
        if constexpr (requires { T::StaticInit(); }) {
            T::StaticInit();
        }
    }
};
