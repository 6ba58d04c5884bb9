// The tool table of the main window: which command makes which tool current, which kind of object that
// tool adds, and the picture that stands for it in the button-image strips; and the contents of the
// category tool bars and of the view tool bar.
#pragma once

#include "document/CommandIds.h"

#include <cstdint>
#include <span>

struct ToolEntry {
    int32_t commandId;
    int32_t toolClassId;
    int32_t objectClassId; // 0 when the tool adds no object
    int32_t imageIndex;    // -1 for none
};

// One cell of a tool bar: a command and its picture; a negative picture leaves the cell empty.
struct ToolBarCell {
    int32_t commandId;
    int32_t imageIndex;
};

std::span<const ToolEntry> GetToolTable();

// The picture of the first entry that adds objects of the class, -1 when none does.
int32_t GetClassImage(int32_t objectClassId);
// The command of the first entry of the tool class, 0 when none. The point-editing tools are not in the
// table: ToolCommandShown maps them to their object tools first.
int32_t GetToolCommand(int32_t toolClassId);
// The command shown pressed for the current tool: the point-editing tools count as the object tools
// they stand for.
int32_t ToolCommandShown(int32_t toolClassId);
// The tool class a tool command makes current, 0 when the command is not in the table.
int32_t GetCommandTool(int32_t commandId);

// The five category tabs (Building, Terrain, Landscape, Water Features, Utilities).
constexpr int32_t CategoryCount = 5;
// The cells of a category bar (0 to 4), Undo and Redo first.
std::span<const ToolBarCell> GetCategoryBar(int32_t category);
// The cells of the vertical view tool bar.
std::span<const ToolBarCell> GetViewBar();
// Both kinds of bar use square cells of this size.
constexpr int32_t ToolBarCellSize = 39;
