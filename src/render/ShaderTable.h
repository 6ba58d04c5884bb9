// The shader table: which effect file shades which kind of geometry, and the vertex layout its vertex
// code reads. Drawing code selects a row by number with Device::SelectShader.
#pragma once

#include <cstdint>

// The vertex layouts, by the number the table gives them.
enum class VertexLayout : int32_t {
    Mesh,         // MeshVertex
    MeshColor,    // MeshVertex and a colour stream
    MeshLightmap, // MeshVertex and a lightmap coordinate stream
    Color,        // ColorVertex (16 bytes)
    Screen,       // ScreenVertex, already in pixels
    Line,         // ColorVertex of a line
    Sprite,       // SpriteVertex
    Count
};

struct ShaderTableRow {
    const char* file;
    VertexLayout layout;
};

constexpr int32_t ShaderRowCount = 19;

// The row's entry, or null for a number outside the table.
const ShaderTableRow* GetShaderTableRow(int32_t row);
// The file every effect parameter is set through, and the one that stands in for a missing effect.
constexpr const char* DefaultShaderFile = "data\\shader\\model.fx";
