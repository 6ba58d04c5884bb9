// The class-info object of an engine class: makes controls of the class, names it and runs its
// one-time set-up. Every registered class has one static class-info, made with ClassInfoOf, and
// declares its identity with ENGINE_CLASS.
#pragma once

#include "core/ClassIds.h"
#include "core/ClassRegistry.h"

#include <cstdint>
#include <type_traits>

class Control;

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
// may provide a static StaticInit. Construction registers it in the slot of T's name.
template <class T> class ClassInfoOf final : public ClassInfo {
public:
    ClassInfoOf() { ClassRegistry::Get().Register(this); }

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

// Declares a registered engine class Name derived from Base: its id and name and the kind test that
// falls back to the base. Used at the top of the class body.
#define ENGINE_CLASS(Name, Base)                                                                                       \
public:                                                                                                                \
    static constexpr int32_t ClassId = ClassIds::Name;                                                                 \
    static constexpr const char* ClassName = #Name;                                                                    \
    bool IsKindOf(int32_t classId) const override { return classId == ClassId || Base::IsKindOf(classId); }            \
    int32_t GetClassId() const override { return ClassId; }                                                            \
    const char* GetClassName() const override { return ClassName; }                                                    \
                                                                                                                       \
private:

// Declares an abstract engine class (Object, Effect, Tool and the like): it is not registered, its
// id is 0 and its kind test is its base's.
#define ENGINE_ABSTRACT_CLASS(Name, Base)                                                                              \
public:                                                                                                                \
    static constexpr int32_t ClassId = ClassIds::Abstract;                                                             \
    static constexpr const char* ClassName = #Name;                                                                    \
                                                                                                                       \
private:
