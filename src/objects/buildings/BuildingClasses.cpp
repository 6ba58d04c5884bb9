#include "objects/buildings/BuildingClasses.h"

#include "objects/buildings/Deck.h"
#include "objects/buildings/DeckStairs.h"
#include "objects/buildings/Fence.h"
#include "objects/buildings/RetWall.h"

void RegisterBuildingClasses() {
    (void)RetWall::GetClassInfo();
    (void)Edging::GetClassInfo();
    (void)Fence::GetClassInfo();
    (void)Deck::GetClassInfo();
    (void)DeckStairs::GetClassInfo();
}
