/*
 * Asks the landscape classes for their class records in one pass and drops the answers, because
 * the call itself is what counts. Light and LotBoundary keep their record as a static of their own
 * source file, and C++ sets up such statics no later than the first call into that file.
 */
#include "objects/landscape/LandscapeClasses.h"

#include "objects/landscape/Accessory.h"
#include "objects/landscape/Dimension.h"
#include "objects/landscape/HeightGrid.h"
#include "objects/landscape/HeightMap.h"
#include "objects/landscape/Light.h"
#include "objects/landscape/LotBoundary.h"
#include "objects/landscape/Path.h"
#include "objects/landscape/Picture.h"
#include "objects/landscape/Plant.h"
#include "objects/landscape/Region.h"
#include "objects/landscape/RenderTerrainLMap.h"
#include "objects/landscape/Rock.h"
#include "objects/landscape/RockBorder.h"
#include "objects/landscape/Slope.h"
#include "objects/landscape/Terrain.h"
#include "objects/landscape/Text.h"
#include "objects/landscape/Tree.h"
#include "objects/landscape/TreeEditor.h"

// A new landscape class needs its own line here, or this pass does not reach it.
void RegisterLandscapeClasses() {
    (void)Terrain::GetClassInfo();
    (void)RenderTerrainLMap::GetClassInfo();
    (void)Region::GetClassInfo();
    (void)Path::GetClassInfo();
    (void)Slope::GetClassInfo();
    (void)HeightGrid::GetClassInfo();
    (void)HeightMap::GetClassInfo();
    (void)Accessory::GetClassInfo();
    (void)Plant::GetClassInfo();
    (void)Tree::GetClassInfo();
    (void)Rock::GetClassInfo();
    (void)Light::GetClassInfo();
    (void)RockBorder::GetClassInfo();
    (void)Picture::GetClassInfo();
    (void)Dimension::GetClassInfo();
    (void)LotBoundary::GetClassInfo();
    (void)Text::GetClassInfo();
    (void)TreeEditor::GetClassInfo();
}
