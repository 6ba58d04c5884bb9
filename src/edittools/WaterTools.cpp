/*
 * Gives each Add tool the step that turns a blank object of its class into a set-up water feature.
 * The fountain, waterfall and jumping jet tools do it in PlaceGhost on the ghost object, the pond
 * tool on an object handed to it, and the stream tool on one it creates itself. Each passes its
 * object through Typed first, so Create is reached only when the object really has the tool's
 * class. All but the stream tool fill the arguments of Create from the tool's defaults table.
 */
#include "edittools/WaterTools.h"

#include "core/App.h"
#include "document/ClassIds.h"
#include "document/CommandIds.h"
#include "document/Props.h"
#include "objects/water/Fountain.h"
#include "objects/water/JumpingJet.h"
#include "objects/water/Pond.h"
#include "objects/water/Stream.h"
#include "objects/water/Waterfall.h"

namespace {

constexpr int32_t PondCursor = 29;
constexpr int32_t StreamCursor = 30;
constexpr float DefaultJetAngle = 60.0f;

// The new object as the tool's class, or null (logged) when the registry made something else.
template <class T> T* Typed(Object* object) {
    // A null object also casts to null, so one test covers both failures.
    if (auto* typed = dynamic_cast<T*>(object)) {
        return typed;
    }
    // Only an object of the wrong class is logged; null is passed on silently, and its class name
    // could not be asked for anyway.
    if (object != nullptr) {
        App::Get().Log("Add tool: a %s is no %s", object->GetClassName(), T::ClassName);
    }
    return nullptr;
}

} // namespace

// ---- Placed water features ----

AddFountainTool::AddFountainTool(int32_t index, uint32_t magic)
    : AddAccessoryTool(index, magic, ClassIds::Fountain, CommandIds::AddFountain, Fountain::GetDefaultProps()) {}

ClassInfo& AddFountainTool::GetClassInfo() {
    // Built on the first call and then shared, so the returned reference stays valid for later
    // callers.
    static ClassInfoOf<AddFountainTool> s_info;
    return s_info;
}

// Sets up the existing ghost and creates nothing. Without a ghost of the right class the call does
// nothing. The defaults are read again on each call rather than kept in the tool.
void AddFountainTool::PlaceGhost(const Vec3& position) {
    if (auto* fountain = Typed<Fountain>(Ghost)) {
        const Props& table = GetDefaults();
        fountain->Create(table.GetString(Accessory::PropModel, ""), position,
                         table.GetFloat(Accessory::PropElevation, 0.0f));
    }
}

AddWaterfallTool::AddWaterfallTool(int32_t index, uint32_t magic)
    : AddAccessoryTool(index, magic, ClassIds::Waterfall, CommandIds::AddWaterfall, Waterfall::GetDefaultProps()) {}

ClassInfo& AddWaterfallTool::GetClassInfo() {
    static ClassInfoOf<AddWaterfallTool> s_info;
    return s_info;
}

void AddWaterfallTool::PlaceGhost(const Vec3& position) {
    if (auto* waterfall = Typed<Waterfall>(Ghost)) {
        const Props& table = GetDefaults();
        waterfall->Create(table.GetString(Accessory::PropModel, ""), position,
                          table.GetFloat(Accessory::PropElevation, 0.0f));
    }
}

AddJumpingJetTool::AddJumpingJetTool(int32_t index, uint32_t magic)
    : AddAccessoryTool(index, magic, ClassIds::JumpingJet, CommandIds::AddJumpingJet, JumpingJet::GetDefaultProps()) {}

ClassInfo& AddJumpingJetTool::GetClassInfo() {
    static ClassInfoOf<AddJumpingJetTool> s_info;
    return s_info;
}

void AddJumpingJetTool::PlaceGhost(const Vec3& position) {
    if (auto* jet = Typed<JumpingJet>(Ghost)) {
        const Props& table = GetDefaults();
        // Unlike the other two, the jet takes the position first and no model. Six floats follow
        // in a row, so a swapped pair would still compile: angle, elevation, on time, off time,
        // start delay, flow rate.
        jet->Create(position, table.GetFloat(JumpingJet::RowAngle, DefaultJetAngle),
                    table.GetFloat(Accessory::PropElevation, 0.0f), table.GetFloat(JumpingJet::RowOnTime, 0.0f),
                    table.GetFloat(JumpingJet::RowOffTime, 0.0f), table.GetFloat(JumpingJet::RowStartDelay, 0.0f),
                    table.GetFloat(JumpingJet::RowFlowRate, 0.0f));
    }
}

// ---- Ponds and streams ----

AddPondTool::AddPondTool(int32_t index, uint32_t magic)
    : AddRegionTool(index, magic, ClassIds::Pond, CommandIds::AddPond, PondCursor, Pond::GetDefaultProps()) {}

ClassInfo& AddPondTool::GetClassInfo() {
    static ClassInfoOf<AddPondTool> s_info;
    return s_info;
}

bool AddPondTool::CreateRegionObject(Object* object, const std::vector<Vec3>& points,
                                     const std::vector<float>& sharpness) {
    auto* pond = Typed<Pond>(object);
    if (pond == nullptr) {
        // The object was handed in, so it is not destroyed here; false reports that it was not set
        // up.
        return false;
    }
    const Props& table = GetDefaults();
    pond->Create(points, sharpness, table.GetFloat(Pond::RowDepth, 0.0f), table.GetFloat(Pond::RowRockSize, 0.0f),
                 table.GetBool(Pond::RowSmooth, false), table.GetString(Pond::RowRockTexture, ""),
                 table.GetBool(Pond::RowRockBorder, false));
    return true;
}

AddStreamTool::AddStreamTool(int32_t index, uint32_t magic)
    : AddPathTool(index, magic, ClassIds::Stream, CommandIds::AddStream, StreamCursor, Stream::GetDefaultProps()) {}

ClassInfo& AddStreamTool::GetClassInfo() {
    static ClassInfoOf<AddStreamTool> s_info;
    return s_info;
}

// Creates the object and then gives it the drawn line. Nothing is returned until Create has run,
// so the caller gets either a complete stream or null.
Object* AddStreamTool::FinishShape() {
    Object* object = CreateObject();
    auto* stream = Typed<Stream>(object);
    if (stream == nullptr) {
        // This method made the object, so it also removes one of the wrong class; a failed
        // creation leaves nothing to remove.
        if (object != nullptr) {
            App::Get().DestroyControl(object);
        }
        return nullptr;
    }
    stream->Create(Points, Sharpness, Widths);
    return stream;
}
