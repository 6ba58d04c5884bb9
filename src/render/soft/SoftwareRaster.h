// The pixel half of the software renderer: scan-converts projected triangles into the colour and depth
// targets of the raster state through one of the span fillers, and draws plain lines.
#pragma once

#include "render/soft/RasterState.h"

class SoftwareRaster {
public:
    explicit SoftwareRaster(RasterState& rasterState) : state(rasterState) {}

    // Makes the row current for the triangles that follow and chooses its span filler from the bound
    // textures. Gives SpanFiller::None when the row draws no triangles or a texture it needs is missing.
    SpanFiller SelectFiller(int row);

    // Projected vertices (see ClipVertex) inside the target, as the pipeline's projection leaves them, in
    // its winding; back-facing triangles are dropped.
    void DrawTriangle(const ClipVertex* a, const ClipVertex* b, const ClipVertex* c);
    // Projected end points; the colour is the first vertex's. No depth test or write.
    void DrawLine(const ClipVertex* a, const ClipVertex* b);

private:
    // x, z, 1 / w, the uv numerators of the three stages and the four colour channels.
    static constexpr int AttributeCount = 13;

    struct EdgeState {
        double at[AttributeCount] = {};
        double step[AttributeCount] = {};
        int count = 1; // attributes stepped: x alone on a right edge, what the filler reads on the left
    };

    void ChooseMipLevel(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c);
    static void SetupEdge(EdgeState& edge, const double* from, const double* to, double fromY, double toY, int row,
                          int count);
    void DrawRows(EdgeState& left, double& rightX, double rightStep, int firstRow, int endRow);
    void DrawSpan(const EdgeState& left, double rightX, int row);

    RasterState& state;
    // The current triangle's horizontal gradients, shared by its spans.
    double gradients[AttributeCount] = {};
    std::uint32_t depthStep = 0;
    std::int32_t laneSteps[4] = {};
};
