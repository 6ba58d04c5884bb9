#include "objects/landscape/Path.h"

#include "core/TextFormat.h"
#include "document/DefaultPropTables.h"
#include "document/DocumentStrings.h"
#include "geometry/Ribbon.h"
#include "objects/landscape/GroundLocal.h"
#include "objects/landscape/LandscapeLocal.h"
#include "render/PolylineDraw.h"
#include "render/RenderContext.h"
#include "render/RenderItem.h"
#include "render/TextureLibrary.h"

namespace {

ClassInfoOf<Path> s_pathClass;

constexpr int PathName = 1616;
constexpr int AddFormatText = 1619;
constexpr int WidthText = 1650;

Prop WidthRowOf(float width) {
    return MakeFloatProp(Path::RowWidth, UnitKind::Length, width, 0, Path::MinWidth, Path::MaxWidth,
                         DocumentStringFirstPart(WidthText), Path::MinWidth, 120.0f);
}

void EraseRow(Props& list, int32_t id) {
    if (const int32_t at = list.Find(id); at >= 0) {
        list.Erase(at);
    }
}

// The ribbon's outline over the patch, drawn with the far-to-near list.
class RibbonOutlineItem : public RenderItem {
public:
    explicit RibbonOutlineItem(const Polyline& line) : ribbon(line) {}
    void Draw(RenderContext& context) override { DrawPolyline(context, ribbon, Ground::SelectedColor); }

private:
    const Polyline& ribbon;
};

} // namespace

Path::Path(int32_t index, uint32_t magic) : Region(index, magic) {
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

void Path::SetProp(int32_t id, const char* text, const Blob* blob) {
    if (id != RowWidth) {
        Region::SetProp(id, text, blob);
        return;
    }
    if (outline.SetChannelValueText(0, text != nullptr ? text : "", blob)) {
        Rebuild(3);
    }
}

void Path::GetPropText(int32_t id, std::string& text, Blob* blob) {
    if (id != RowWidth) {
        Region::GetPropText(id, text, blob);
        return;
    }
    Blob unused;
    outline.GetChannelText(0, text, blob != nullptr ? *blob : unused);
}

void Path::GetProps(Props& list) {
    if (list.IsEmpty()) {
        list.Add(Prop(RowTitle, Landscape::EditTitle(DocumentStringFirstPart(PathName).c_str()), PropType::PropTitle));
    }
    Region::GetProps(list);
    // A path shows no height row.
    EraseRow(list, RowHeight);
    list.Add(WidthRowOf(outline.GetChannelValue(0)));
}

Props& Path::GetDefaultProps() {
    static Props s_table;
    return s_table;
}

void Path::BuildDefaultProps() {
    Props& table = GetDefaultProps();
    if (!table.IsEmpty()) {
        return;
    }
    table.Add(Prop(RowTitle, FormatDocumentString(AddFormatText, PathName), PropType::PropTitle));
    Region::BuildDefaultProps();
    AppendRowsAfterTitle(table, Region::GetDefaultProps());
    EraseRow(table, RowHeight);
    if (const int32_t at = table.Find(RowMaterial); at >= 0) {
        table[at].value = DefaultTexture;
    }
    table.Add(WidthRowOf(DefaultWidth));
    DefaultPropTableRegistry::Get().Register(ClassId, &table);
}
