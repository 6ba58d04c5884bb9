// The garden wizard: the lot's size, a pond, a house and a fence style, the places of pond, house and
// fence on a map of the lot, and Finish, which replaces the garden with the chosen pond and house and a
// fence around the lot that stops short of the house.
#pragma once

#include "document/Forward.h"
#include "objects/buildings/Forward.h"
#include "ui/LotPlacementMap.h"
#include "ui/StyleWizardPages.h"
#include "ui/WizardDlg.h"

#include <optional>
#include <string>
#include <vector>

// A lot side in world units: 12 to the foot, cut to whole metres when "Metric" is on.
float LotSideUnits(int feet);
// The fence around a lot of W x L units centred at c, walking round the obstacles (closed outlines in the
// ground plane): the closed rectangle when nothing stands on its edges; an open line that stops 4 units
// short of the obstacle on both sides when something does; none when every corner lies inside one.
std::optional<std::vector<Vec3>> LotFenceLine(float width, float length,
                                              const std::vector<std::vector<Vec3>>& obstacles, const Vec3& centre);
// The fence for the house objects (their buildings and decks are the obstacles), made and set up with the
// style; null when no fence fits.
Fence* BuildLotFence(const std::string& fenceStyle, int widthFeet, int lengthFeet, const std::vector<Object*>& house,
                     const Vec3& centre);

constexpr const char* DefaultFenceStyle = "data\\deck_fence\\fence_style\\fence style4.sty";

class GardenWelcomePage : public CaptionPage {
public:
    explicit GardenWelcomePage(Platform::Window* parent);
};

class LotSizePage : public CaptionPage {
public:
    explicit LotSizePage(Platform::Window* parent);
    // The chosen width and length in feet.
    std::pair<int, int> GetLotSize();

protected:
    bool OnInitDialog() override;
    void DoDataExchange(Platform::DataExchange& dx) override;

private:
    int widthIndex = 1;
    int lengthIndex = 1;
};

class GardenPondStylePage : public StyleChoicePage {
public:
    explicit GardenPondStylePage(Platform::Window* parent);
};
class GardenHouseStylePage : public StyleChoicePage {
public:
    explicit GardenHouseStylePage(Platform::Window* parent);
};
class FenceStylePage : public StyleChoicePage {
public:
    explicit FenceStylePage(Platform::Window* parent);
};

class PlacementPage : public CaptionPage {
public:
    explicit PlacementPage(Platform::Window* parent);
    void OnSetActive() override;
    LotPlacementMap& GetMap() { return map; }

protected:
    bool OnInitDialog() override;

private:
    LotPlacementMap map;
};

class GardenFinishPage : public CaptionPage {
public:
    explicit GardenFinishPage(Platform::Window* parent);
    bool OnWizardFinish() override;
};

// The garden wizard whole: the frame with its seven pages added in their order, for whoever runs it.
struct GardenWizardPages {
    explicit GardenWizardPages(Platform::Window* parent);

    static constexpr int32_t HelpTopic = 155;

    WizardDlg frame;
    GardenWelcomePage welcome;
    LotSizePage lot;
    GardenPondStylePage pond;
    GardenHouseStylePage house;
    FenceStylePage fence;
    PlacementPage placement;
    GardenFinishPage finish;
};
