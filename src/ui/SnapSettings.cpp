// The snap and grid settings.
#include "ui/SnapSettings.h"

#include "core/App.h"
#include "core/Settings.h"
#include "core/Units.h"
#include "document/Scene.h"
#include "platform/ResourceIds.h"
#include "platform/widgets/Widget.h"
#include "ui/SkinCheckbox.h"

#include <algorithm>

namespace {

// Carries the snap and grid settings between the application's settings and the dialog's controls.
// OnInitDialog fills the members from the settings, DoDataExchange moves them to and from the
// controls, and OnOK writes them back. The two sizes are held as formatted text, so they are
// parsed and limited both when an edit loses the focus and again on OK.
constexpr float MinimumGrid = 1;
constexpr float MaximumGrid = 600;
constexpr float MinimumAngle = 1;
constexpr float MaximumAngle = 360;
constexpr float RadiansPerDegree = 0.017453292f;

} // namespace

SnapSettings::SnapSettings(Platform::Window* owner) : SkinDialog(DialogId::SnapSettings, HelpTopic), parent(owner) {}

SnapSettings::~SnapSettings() { Destroy(); }

float SnapSettings::LimitGridSize(const std::string& text) {
    // The limit is applied to the parsed number: a length of 0 becomes 1 and one of 900 becomes
    // 600.
    return std::clamp(ParseValue(UnitKind::Length, text.c_str()), MinimumGrid, MaximumGrid);
}

float SnapSettings::LimitAngleDegrees(const std::string& text) {
    return std::clamp(ParseValue(UnitKind::Angle, text.c_str()), MinimumAngle, MaximumAngle);
}

bool SnapSettings::OnInitDialog() {
    if (const Settings* settings = App::Get().GetSettings()) {
        // The setting is in radians and the text in degrees: a stored 0.2617994 divided by
        // 0.017453292 is shown as 15.
        angleText = FormatMeasurement(UnitKind::Angle, settings->angleSnapSize / RadiansPerDegree, 0);
        gridText = FormatMeasurement(UnitKind::Length, settings->gridSize, 2);
        angleSnap = settings->angleSnap;
        showGrid = settings->showGrid;
        gridSnap = settings->gridSnap;
    }
    UpdateData(Direction::LoadIntoControls);
    return true;
}

void SnapSettings::DoDataExchange(Platform::DataExchange& dx) {
    Platform::ExchangeText(dx, ControlId::SnapAngle, angleText);
    Platform::ExchangeText(dx, ControlId::GridSize, gridText);
    DDX_SkinCheckbox(dx, ControlId::AngleSnap, angleSnap);
    DDX_SkinCheckbox(dx, ControlId::ShowGrid, showGrid);
    DDX_SkinCheckbox(dx, ControlId::GridSnap, gridSnap);
}

bool SnapSettings::OnCommand(int32_t id, int32_t code, Platform::WindowId source) {
    // A value leaving its edit is shown as the dialog will take it.
    if (code == Platform::Notify::KillFocus && (id == ControlId::GridSize || id == ControlId::SnapAngle)) {
        // Loading rewrites all five controls, so the members must first take up what the other
        // controls hold, or edits made there would be lost.
        UpdateData(Direction::SaveFromControls);
        if (id == ControlId::GridSize) {
            gridText = FormatMeasurement(UnitKind::Length, LimitGridSize(gridText), 2);
        } else {
            angleText = FormatMeasurement(UnitKind::Angle, LimitAngleDegrees(angleText), 0);
        }
        UpdateData(Direction::LoadIntoControls);
        return true;
    }
    return SkinDialog::OnCommand(id, code, source);
}

void SnapSettings::OnOK() {
    // When the exchange fails the dialog stays open and no setting is touched.
    if (!UpdateData(Direction::SaveFromControls)) {
        return;
    }
    EndDialog(Platform::DialogResult::Ok);
    Settings* settings = App::Get().GetSettings();
    if (settings == nullptr) {
        return;
    }
    settings->angleSnap = angleSnap;
    // The text is limited here too, as OK does not depend on OnCommand having rewritten it. 90
    // degrees are stored as about 1.5708 radians.
    settings->angleSnapSize = LimitAngleDegrees(angleText) * RadiansPerDegree;
    settings->showGrid = showGrid;
    settings->gridSnap = gridSnap;
    settings->gridSize = LimitGridSize(gridText);
    if (Scene* scene = Scene::Get()) {
        // The document counts as modified after OK even if no value differs from before.
        scene->SetModified(true);
    }
}
