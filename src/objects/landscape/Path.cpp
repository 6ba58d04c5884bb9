/*
 * Builds and draws a walkway whose shape is a strip, the ribbon, derived from an open centre line
 * and a width at each control point. Create fills the outline and its width channel, then Rebuild
 * turns both into the ribbon. Region works on that ribbon through GetCurve, for its bounds, mask
 * and heights. Later changes to the outline or the widths come back through Rebuild, so the ribbon
 * has to be remade before the region's own steps run.
 */
#include "objects/landscape/Path.h"

#include "core/TextFormat.h"
#include "document/DocumentStrings.h"
#include "document/OutlineProperties.h"
#include "geometry/Ribbon.h"
#include "objects/landscape/GroundLocal.h"
#include "objects/landscape/LandscapeLocal.h"
#include "platform/ResourceIds.h"
#include "render/PolylineDraw.h"
#include "render/RenderContext.h"
#include "render/RenderItem.h"
#include "render/TextureLibrary.h"

namespace {

ClassInfoOf<Path> s_pathClass;

// The ribbon's outline over the patch, drawn with the far-to-near list.
class RibbonOutlineItem : public RenderItem {
public:
    explicit RibbonOutlineItem(const Polyline& line) : ribbon(line) {}
    void Draw(RenderContext& context) override { DrawPolyline(context, ribbon, Ground::SelectedColor); }

private:
    // A reference is kept, not a copy, so the path and its ribbon must live until Draw has run.
    const Polyline& ribbon;
};

} // namespace

Path::Path(int32_t index, uint32_t magic) : PropertyClass(index, magic) {
    const std::string file = GetDefaultProps().GetString(RowMaterial, DefaultTexture);
    SetTexture(file.empty() ? nullptr : GetTexture(file, false));
}

Path::~Path() = default;

ClassInfo& Path::GetClassInfo() { return s_pathClass; }

void Path::Create(const std::vector<Vec3>& points, const std::vector<float>& sharpness,
                  const std::vector<float>& widths) {
    outline.Set(Matrix::Identity(), points, sharpness.size() == points.size() ? sharpness.data() : nullptr, false,
                nullptr);
    outline.ResetChannels(1, outline.GetPointCount());
    std::vector<float> values(points.size(), DefaultWidth);
    // Points without a width of their own keep 36, and surplus widths are ignored: three points
    // with widths 60 and 80 give 60, 80, 36.
    for (size_t i = 0; i < values.size() && i < widths.size(); ++i) {
        values[i] = widths[i];
    }
    outline.SetChannelInfo(0, MinWidth, MaxWidth, values.data(), false);
    AllocatePriority();
    Rebuild(3);
}

void Path::Rebuild(int32_t level) {
    const bool hasWidths = outline.GetChannelCount() > 0;
    const Matrix matrix = outline.GetMatrix();
    BuildRibbon(ribbon.points, outline.GetLocalPoints(), outline.GetSharpnessValues().data(),
                hasWidths ? outline.Channel(0).values.data() : nullptr, &matrix, nullptr, nullptr, DrapeMode::Terrain);
    ribbon.closed = true;
    ribbon.UpdateLength();
    // This comes last because the region takes its bounds and mask from GetCurve, which returns
    // the ribbon filled above; called earlier it would work on the old strip.
    Region::Rebuild(level);
}

bool Path::RenderGround(RenderContext* context) {
    if (!Region::RenderGround(context)) {
        return false;
    }
    if (Ground::ShowsSelection(*this)) {
        context->AddTransparent(new RibbonOutlineItem(ribbon));
    }
    return true;
}

void Path::OnOutlineChanged() {
    outline.SetClosed(false);
    Rebuild(3);
}

// A path shows no height row; its height key stays.
const PropertyTable<Region>& Path::GetPropertyTable() {
    static const PropertyTable<Region> s_table =
        Region::GetPropertyTable()
            .WithoutRows({RowHeight})
            .WithAddValue(RowMaterial, std::string(DefaultTexture))
            .Plus({ChannelProperty<Region, 0, &Path::RebuildAll>(
                RowWidth, NumberRow(UnitKind::Length, 0, MinWidth, MaxWidth, StringId::WidthLabel, MinWidth, 120.0f),
                DefaultWidth)});
    return s_table;
}

PropertyObject::PanelTitle Path::GetTitle() { return {RowTitle, DocumentStringFirstPart(StringId::PathName)}; }
