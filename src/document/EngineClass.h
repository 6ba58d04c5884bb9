// How an engine class of the document and the floors above declares its identity: its id in the
// document's class table, its name and its kind test.
#pragma once

#include "core/ClassInfo.h"
#include "core/ClassRegistry.h"
#include "document/ClassIds.h"

#include <cstdint>
#include <span>

// The registered classes in id order (ids 1 to ClassIds::Count), with the base each derives from.
std::span<const ClassTableEntry> GetClassTable();

// Declares a registered engine class Name derived from Base: its id and name and the kind test that
// falls back to the base. Used at the top of the class body.
#define ENGINE_CLASS(Name, Base)                                                                                       \
public:                                                                                                                \
    static constexpr int32_t ClassId = ClassIds::Name;                                                                 \
    static constexpr const char* ClassName = #Name;                                                                    \
    static std::span<const ClassTableEntry> GetSlotTable() { return GetClassTable(); }                                 \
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
