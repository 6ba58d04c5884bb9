// The property panels of the object classes. Each class has one panel class, used as the tool panel
// of its Add tool and as the object panel of its selected objects. A per-class panel adds at most four
// things to the plain panel: an edit-points toggle that switches the scene's point-edit mode, enabling
// rules that grey out rows which make no sense in the current state, a reaction to a button row, and
// the help topics that context help opens.
//
// The rules read the scene as it is when the panel refreshes: the point-edit flag, whether any outline
// points are selected, and whether a selected object of the panel's class has a selected segment (an
// edge whose two end points are both selected).
#pragma once

#include "ui/PropDlg.h"

#include <cstdint>
#include <vector>

class UIToggleGroup;

// The help topics of a panel in its two modes.
struct PanelTopics {
    int32_t tool = PropDlg::DefaultHelpTopic;
    int32_t object = PropDlg::DefaultHelpTopic;
};

// The help topics of the classes' panels, as the Add tool's panel and as the panel of the selected
// objects. The numbers index the help file, and never change.
namespace PanelHelp {
inline constexpr PanelTopics Plain{};
inline constexpr PanelTopics Building{95, 504};
inline constexpr PanelTopics Deck{99, 535};
inline constexpr PanelTopics DeckStairs{100, 536};
inline constexpr PanelTopics Dimension{158, 578};
inline constexpr PanelTopics Edging{136, 565};
inline constexpr PanelTopics Fence{98, 534};
inline constexpr PanelTopics HeightGrid{150, 573};
inline constexpr PanelTopics HeightMap{151, 574};
inline constexpr PanelTopics LotBoundary{152, 575};
inline constexpr PanelTopics Path{135, 564};
inline constexpr PanelTopics Pond{159, 579};
inline constexpr PanelTopics RealtimeCamera{156, 576};
inline constexpr PanelTopics Region{133, 563};
inline constexpr PanelTopics RetWall{101, 537};
inline constexpr PanelTopics RockBorder{141, 570};
inline constexpr PanelTopics Slope{149, 572};
inline constexpr PanelTopics Stream{160, 580};
inline constexpr PanelTopics PlacedModel{138, 567};
inline constexpr PanelTopics JumpingJet{163, 583};
// The panels that differ from their base only in their topics.
inline constexpr PanelTopics BuildingLight{716, 717};
inline constexpr PanelTopics Door{96, 505};
inline constexpr PanelTopics Window{97, 533};
inline constexpr PanelTopics Fountain{162, 582};
inline constexpr PanelTopics Light{139, 568};
inline constexpr PanelTopics Plant{423, 571};
inline constexpr PanelTopics Rock{140, 569};
inline constexpr PanelTopics Tree{137, 566};
inline constexpr PanelTopics Waterfall{161, 581};
inline constexpr PanelTopics Group{547, 547};
inline constexpr PanelTopics Picture{102, 538};
inline constexpr PanelTopics Text{157, 577};
} // namespace PanelHelp

class ClassPropDlg : public PropDlg {
public:
    ClassPropDlg(Props* table, int32_t objectClass, PanelTopics helpTopics);
    ClassPropDlg(std::vector<Object*> selected, PanelTopics helpTopics);

    // The plain panel's creation, then (unless the class keeps the plain one) a first refresh.
    bool Create(Platform::Window& parent) override;
    int32_t GetHelpTopic() const override { return IsToolPanel() ? topics.tool : topics.object; }
    // The plain refresh, the toggle's state, then the class's rules.
    void Refresh() override;
    void OnButton(int32_t buttonId) override;
    // The panel action: the edit-points toggle (up: point-edit on and the toggle down; down: off and
    // up), then a refresh. Nothing without a toggle row or while the toggle is disabled.
    virtual void RunPanelAction();

    int32_t GetToggleId() const { return toggleId; }

protected:
    // The class's enabling rules, after the plain refresh and the toggle.
    virtual void ApplyRules() {}
    // A button other than the toggle.
    virtual void OnOtherButton(int32_t buttonId) { (void)buttonId; }

    // The state of the document the rules read.
    static bool IsPointMode();
    static bool ArePointsSelected();
    bool HasSelectedSegment() const;
    // Whether a check box row is on ("1" and other numbers above 0); mixed and off are not on.
    bool IsRowOn(int32_t rowId) const;
    bool IsRowOff(int32_t rowId) const;
    bool HasRow(int32_t rowId) const;
    // Point-edit off, or points selected: the rows that act on points stay usable.
    static bool PointsUsable() { return !IsPointMode() || ArePointsSelected(); }
    UIToggleGroup* FindToggle();

    int32_t toggleId = 0;
    bool refreshAfterEveryButton = false;
    bool refreshAfterCreate = true;

private:
    PanelTopics topics;
};

// The two constructors every panel class has.
#define CLASS_PANEL_CONSTRUCTORS(Name)                                                                                 \
    Name(Props* table, int32_t objectClass);                                                                           \
    explicit Name(std::vector<Object*> selected);

class BuildingPropDlg : public ClassPropDlg {
public:
    CLASS_PANEL_CONSTRUCTORS(BuildingPropDlg)

protected:
    void ApplyRules() override;
};

class DeckPropDlg : public ClassPropDlg {
public:
    CLASS_PANEL_CONSTRUCTORS(DeckPropDlg)

protected:
    void ApplyRules() override;
};

class DeckStairsPropDlg : public ClassPropDlg {
public:
    CLASS_PANEL_CONSTRUCTORS(DeckStairsPropDlg)

protected:
    void ApplyRules() override;
};

class DimensionPropDlg : public ClassPropDlg {
public:
    CLASS_PANEL_CONSTRUCTORS(DimensionPropDlg)
};

class FencePropDlg : public ClassPropDlg {
public:
    CLASS_PANEL_CONSTRUCTORS(FencePropDlg)

protected:
    void OnOtherButton(int32_t buttonId) override;
};

class HeightGridPropDlg : public ClassPropDlg {
public:
    CLASS_PANEL_CONSTRUCTORS(HeightGridPropDlg)

protected:
    void ApplyRules() override;
};

class HeightMapPropDlg : public ClassPropDlg {
public:
    CLASS_PANEL_CONSTRUCTORS(HeightMapPropDlg)

protected:
    void ApplyRules() override;
};

class LotBoundaryPropDlg : public ClassPropDlg {
public:
    CLASS_PANEL_CONSTRUCTORS(LotBoundaryPropDlg)
};

class RegionPropDlg : public ClassPropDlg {
public:
    CLASS_PANEL_CONSTRUCTORS(RegionPropDlg)

protected:
    RegionPropDlg(Props* table, int32_t objectClass, PanelTopics helpTopics);
    RegionPropDlg(std::vector<Object*> selected, PanelTopics helpTopics);
    void ApplyRules() override;
};

class PathPropDlg : public RegionPropDlg {
public:
    CLASS_PANEL_CONSTRUCTORS(PathPropDlg)

protected:
    PathPropDlg(Props* table, int32_t objectClass, PanelTopics helpTopics);
    PathPropDlg(std::vector<Object*> selected, PanelTopics helpTopics);
    void ApplyRules() override;
};

class StreamPropDlg : public PathPropDlg {
public:
    CLASS_PANEL_CONSTRUCTORS(StreamPropDlg)
};

class PondPropDlg : public RegionPropDlg {
public:
    CLASS_PANEL_CONSTRUCTORS(PondPropDlg)

protected:
    void ApplyRules() override;
};

class RealtimeCameraPropDlg : public ClassPropDlg {
public:
    CLASS_PANEL_CONSTRUCTORS(RealtimeCameraPropDlg)

protected:
    void ApplyRules() override;
};

class RetWallPropDlg : public ClassPropDlg {
public:
    CLASS_PANEL_CONSTRUCTORS(RetWallPropDlg)

protected:
    RetWallPropDlg(Props* table, int32_t objectClass, PanelTopics helpTopics);
    RetWallPropDlg(std::vector<Object*> selected, PanelTopics helpTopics);
    void ApplyRules() override;
};

class EdgingPropDlg : public RetWallPropDlg {
public:
    CLASS_PANEL_CONSTRUCTORS(EdgingPropDlg)
};

class RockBorderPropDlg : public ClassPropDlg {
public:
    CLASS_PANEL_CONSTRUCTORS(RockBorderPropDlg)

protected:
    void ApplyRules() override;
};

class SlopePropDlg : public ClassPropDlg {
public:
    CLASS_PANEL_CONSTRUCTORS(SlopePropDlg)
};

class TreeEditorPropDlg : public ClassPropDlg {
public:
    CLASS_PANEL_CONSTRUCTORS(TreeEditorPropDlg)
    // The panel action of the tree designer: saves the model of every selected tree designer object
    // in selection order, stopping after the first that fails.
    void RunPanelAction() override;

protected:
    void OnOtherButton(int32_t buttonId) override;
};

// The panels of the wall objects (doors, windows, house lights): the plain panel with their topics.
class WallObjectPropDlg : public ClassPropDlg {
public:
    CLASS_PANEL_CONSTRUCTORS(WallObjectPropDlg)
    WallObjectPropDlg(Props* table, int32_t objectClass, PanelTopics helpTopics);
    WallObjectPropDlg(std::vector<Object*> selected, PanelTopics helpTopics);
};

// The panel of placed models: rotation about X and Z only while "align to terrain" is off.
class ModelObjectPropDlg : public ClassPropDlg {
public:
    CLASS_PANEL_CONSTRUCTORS(ModelObjectPropDlg)
    ModelObjectPropDlg(Props* table, int32_t objectClass, PanelTopics helpTopics);
    ModelObjectPropDlg(std::vector<Object*> selected, PanelTopics helpTopics);

protected:
    void ApplyRules() override;
};

// The placed-model panel of one class (fountains, lights, plants, rocks, trees, waterfalls), which
// differs only in its help topics.
class ModelClassPropDlg : public ModelObjectPropDlg {
public:
    ModelClassPropDlg(Props* table, int32_t objectClass, PanelTopics helpTopics)
        : ModelObjectPropDlg(table, objectClass, helpTopics) {}
    ModelClassPropDlg(std::vector<Object*> selected, PanelTopics helpTopics)
        : ModelObjectPropDlg(std::move(selected), helpTopics) {}
};

class JumpingJetPropDlg : public ClassPropDlg {
public:
    CLASS_PANEL_CONSTRUCTORS(JumpingJetPropDlg)
};

// The panel of a selection of several classes: no rows, only a title saying so.
class MultiSelectionPropDlg : public PropDlg {
public:
    MultiSelectionPropDlg() = default;
    bool Create(Platform::Window& parent) override;
};

#undef CLASS_PANEL_CONSTRUCTORS
