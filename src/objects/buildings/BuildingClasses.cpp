/*
 * Touches the class info of each building object type, which pulls in the source files where those
 * infos are defined.
 */
#include "objects/buildings/BuildingClasses.h"

#include "objects/buildings/Building.h"
#include "objects/buildings/BuildingLight.h"
#include "objects/buildings/Deck.h"
#include "objects/buildings/DeckStairs.h"
#include "objects/buildings/Fence.h"
#include "objects/buildings/Openings.h"
#include "objects/buildings/RetWall.h"

// The results are dropped because the reference alone counts; a new building class needs its own
// line here.
void RegisterBuildingClasses() {
    (void)Building::GetClassInfo();
    (void)Door::GetClassInfo();
    (void)Window::GetClassInfo();
    (void)BuildingLight::GetClassInfo();
    (void)RetWall::GetClassInfo();
    (void)Edging::GetClassInfo();
    (void)Fence::GetClassInfo();
    (void)Deck::GetClassInfo();
    (void)DeckStairs::GetClassInfo();
}
