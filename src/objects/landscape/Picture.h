// A flat image stood in the garden: a board of a given width and height textured with an image file (a
// cut-out tree by default), standing on the ground with an elevation, turned about the vertical axis or
// turned to face the viewer. The board is a two-sided unit quad in a generated model "Picture%d", scaled
// and placed by its matrix; its four corners are kept as the selection frame. Only the selection tools
// pick a picture, and it takes no part in the lightmap.
#pragma once

#include "core/Resource.h"
#include "document/PropertyObject.h"
#include "geometry/Polyline.h"
#include "render/Model.h"
#include "render/Texture.h"

#include <string>

class Picture : public PropertyClass<Picture> {
    ENGINE_CLASS(Picture, PropertyObject)

public:
    static constexpr const char* Label = "Picture";
    static constexpr const char* DefaultTexture = "data\\picture\\tree43.tga";
    static constexpr const char* TextureFolder = "data\\picture\\";

    static constexpr int32_t PropTitle = 2;
    static constexpr int32_t PropOptions = 3;
    static constexpr int32_t PropImage = 4;
    static constexpr int32_t PropWidth = 5;
    static constexpr int32_t PropHeight = 6;
    static constexpr int32_t PropElevation = 7;
    static constexpr int32_t PropAspect = 8;
    static constexpr int32_t PropFacing = 9;

    Picture(int32_t index, uint32_t magic);
    ~Picture() override;

    static ClassInfo& GetClassInfo();

    // The Add tool's set-up and the end of a load; with aspect set the width takes the height.
    void Create(const std::string& texturePath, const Vec3& position, float newWidth, float newHeight, float newAngle,
                float newElevation, bool keepAspect, bool face);
    // The image on both sides of the board; magenta texels and the alpha of TGA files cut it out.
    void SetTexture(const std::string& path);
    void UpdatePlacement();

    void Render(RenderContext* context) override;
    void Update() override;
    void RayPick(RayQuery& query) override;
    bool GetScreenRect(Rect& rect) override { return frame.ScreenRect(&rect); }
    BoundingBox GetBounds() override;
    Vec3& GetPosition(Vec3& out) override;
    Vec3& GetScale(Vec3& out) override;
    float GetYaw() const override { return angle; }
    Matrix GetTransform() override;
    void ApplyTransform(const Matrix& matrix) override { (void)matrix; }
    void Move(const Matrix& start, const Vec3& origin, const Vec3& delta) override;
    void Rotate(const Matrix& start, const Vec3& centre, const Vec3& startPos, float startYaw, float delta) override;
    void Scale(const Matrix& start, const Vec3& centre, const Vec3& startPos, const Vec3& startScale,
               const Vec3& delta) override;

    static const PropertyTable<Picture>& GetPropertyTable();
    static PanelTitle GetTitle() { return {PropTitle, Label}; }

    Model* GetModel() const { return model.Get(); }
    Texture* GetTexture() const { return texture.Get(); }
    std::string GetTextureName() const { return texture ? texture->GetName() : std::string(); }
    const Polyline& GetFrame() const { return frame; }
    const Vec3& GetPos() const { return pos; }
    float GetWidth() const { return width; }
    float GetHeight() const { return height; }
    float GetAngle() const { return angle; }
    float GetElevation() const { return elevation; }
    bool HasAspect() const { return aspect; }
    bool IsFacing() const { return facing; }

protected:
    void OnLoaded() override;

private:
    // The rows that change the size: undo gives back both sides, and even scaling keeps them equal.
    void SetSizedProp(int32_t id, const char* text, const Blob* blob);
    void GetSizedPropText(int32_t id, std::string& text, Blob* blob) const;
    ResourceRef<Texture> texture;
    ResourceRef<Model> model;
    Polyline frame;
    Vec3 pos;
    float width = 0.0f;
    float height = 0.0f;
    float angle = 0.0f;
    float elevation = 0.0f;
    bool facing = false;
    bool aspect = false;
};
