// A text label lying flat in the garden plan: lines of text in an installed font and style, aligned left,
// centred or right, the tallest line a given height in inches, in a colour, turned about the vertical
// axis. Each line becomes flat geometry from the font's glyph outlines, hung in a generated model
// "Text%d" as one node per line ("Line %d"). Labels are drawn only in the editor, never in the
// walkthrough, and take no part in the lightmap.
//
// The "Font" key stores an index into the installed scalable families sorted without regard to case;
// an index outside the list draws with the font of the Add tool's default and is kept as it is.
#pragma once

#include "core/Resource.h"
#include "document/PropertyObject.h"
#include "render/Model.h"

#include <cstdint>
#include <string>
#include <vector>

class Text : public PropertyClass<Text> {
    ENGINE_CLASS(Text, PropertyObject)

public:
    static constexpr const char* Label = "Text";
    static constexpr const char* Placeholder = "Text";
    // What a line too long for one mesh shows instead.
    static constexpr const char* TooLongText = "(Text is too long)";
    static constexpr const char* DefaultFamily = "Arial";
    static constexpr float MinHeight = 6.0f;
    static constexpr float MaxHeight = 240.0f;
    // Curves are flattened to a thousandth of the em.
    static constexpr float OutlineDeviation = 0.001f;

    static constexpr int32_t PropTitle = 2;
    static constexpr int32_t PropOptions = 3;
    static constexpr int32_t PropText = 4;
    static constexpr int32_t PropFont = 5;
    static constexpr int32_t PropAlign = 6;
    static constexpr int32_t PropStyle = 7;
    static constexpr int32_t PropHeight = 8;
    static constexpr int32_t PropColor = 9;
    static constexpr int32_t PropAngle = 10;

    Text(int32_t index, uint32_t magic);
    ~Text() override;

    static ClassInfo& GetClassInfo();

    // The installed scalable font families, sorted without regard to case, and the choice row's params
    // ("Font" and every family). Read once.
    static const std::vector<std::string>& GetFontNames();
    static std::string GetFontChoice();
    // "Arial", else the family the platform maps it to, else the first.
    static int32_t GetDefaultFontIndex();
    // The family a stored index draws with.
    static std::string FontFamilyOf(int32_t index);

    // The Add tool's set-up and the end of a load: stores everything and builds at once.
    void Create(const Vec3& position, const std::string& newText, int32_t newFont, int32_t newStyle, uint32_t newColor,
                float newHeight, float newAngle, int32_t newAlign);
    void Build();
    void UpdatePlacement();

    void Render(RenderContext* context) override;
    void Update() override;
    void RayPick(RayQuery& query) override;
    bool GetScreenRect(Rect& rect) override;
    BoundingBox GetBounds() override;
    Vec3& GetPosition(Vec3& out) override;
    Vec3& GetScale(Vec3& out) override;
    float GetYaw() const override;
    Matrix GetTransform() override;
    void ApplyTransform(const Matrix& matrix) override { (void)matrix; }
    void Move(const Matrix& start, const Vec3& origin, const Vec3& delta) override;
    void Rotate(const Matrix& start, const Vec3& centre, const Vec3& startPos, float startYaw, float delta) override;
    void Scale(const Matrix& start, const Vec3& centre, const Vec3& startPos, const Vec3& startScale,
               const Vec3& delta) override;

    static const PropertyTable<Text>& GetPropertyTable();
    static PanelTitle GetTitle() { return {PropTitle, Label}; }

    // Draws the label (the far-to-near list calls it).
    void Draw(RenderContext& context);

    Model* GetModel() const { return model.Get(); }
    const std::string& GetText() const { return text; }
    int32_t GetFont() const { return font; }
    int32_t GetStyle() const { return style; }
    int32_t GetAlign() const { return align; }
    uint32_t GetColor() const { return color; }
    float GetHeight() const { return height; }
    float GetAngle() const { return angle; }
    float GetModelScale() const { return scale; }
    const Vec3& GetPos() const { return pos; }
    bool IsRebuildPending() const { return rebuildPending; }

protected:
    void OnLoaded() override;

private:
    // Builds the lines; false when no line gave any geometry.
    bool BuildLines(const std::vector<std::string>& lines);

    ResourceRef<Model> model;
    int32_t font = 0;
    Vec3 pos;
    float angle = 0.0f;
    std::string text;
    uint32_t color = 0xFFFFFFFF;
    int32_t style = 0;
    float height = 12.0f;
    int32_t align = 0;
    float scale = 1.0f;
    bool rebuildPending = true;
};
