// The panel factory's entries: the plain panel and one entry per panel class.
#include "ui/PanelClasses.h"

#include "document/ClassIds.h"
#include "document/PanelFactory.h"
#include "ui/ClassPanels.h"

namespace {

// Fills the panel factory with pairs of maker functions, one pair for each class id. The first
// maker of a pair builds a panel from a property table and a class id, the second from a list of
// selected objects. Templates generate the pairs, so a panel class needs only the matching
// constructors and one line in RegisterPanelClasses. Makers return a panel allocated with new and
// keep no pointer to it, so deleting it is left to whoever receives it.
PropDlg* MakePlainToolPanel(Props* table, int32_t objectClass) { return new PropDlg(table, objectClass); }
PropDlg* MakePlainObjectPanel(std::vector<Object*> selected) { return new PropDlg(std::move(selected)); }

template <class Panel> PropDlg* MakeToolPanel(Props* table, int32_t objectClass) {
    return new Panel(table, objectClass);
}
template <class Panel> PropDlg* MakeObjectPanel(std::vector<Object*> selected) {
    return new Panel(std::move(selected));
}
template <class Panel> void Register(int32_t classId) {
    // Both makers are instantiated here, so a panel class that lacks either constructor fails to
    // compile at its registration.
    RegisterPanelMakers(classId, {MakeToolPanel<Panel>, MakeObjectPanel<Panel>});
}

// Panels that differ from their base only in their help topics.
template <class Panel, PanelTopics Topics> PropDlg* MakeTopicToolPanel(Props* table, int32_t id) {
    // A maker's parameters have no room for help topics, so they are a template argument: each set
    // of topics gets a function of its own, with the topics built in.
    return new Panel(table, id, Topics);
}
template <class Panel, PanelTopics Topics> PropDlg* MakeTopicObjectPanel(std::vector<Object*> selected) {
    return new Panel(std::move(selected), Topics);
}
template <class Panel, PanelTopics Topics> void RegisterTopics(int32_t classId) {
    RegisterPanelMakers(classId, {MakeTopicToolPanel<Panel, Topics>, MakeTopicObjectPanel<Panel, Topics>});
}

// The help-only panels on the plain panel: its behaviour and creation, their own topics.
class TopicPropDlg : public ClassPropDlg {
public:
    TopicPropDlg(Props* table, int32_t objectClass, PanelTopics helpTopics)
        : ClassPropDlg(table, objectClass, helpTopics) {
        // Set in the constructor's body, after the base class has been built, so this value
        // replaces whatever the base chose. Both constructors need it, as a panel is made through
        // one or the other.
        refreshAfterCreate = false;
    }
    TopicPropDlg(std::vector<Object*> selected, PanelTopics helpTopics)
        : ClassPropDlg(std::move(selected), helpTopics) {
        refreshAfterCreate = false;
    }
};

} // namespace

void RegisterPanelClasses() {
    // Id 0 holds the plain panel, the one used for classes without an entry of their own.
    RegisterPanelMakers(0, {MakePlainToolPanel, MakePlainObjectPanel});
    Register<BuildingPropDlg>(ClassIds::Building);
    Register<DeckPropDlg>(ClassIds::Deck);
    Register<DeckStairsPropDlg>(ClassIds::DeckStairs);
    Register<DimensionPropDlg>(ClassIds::Dimension);
    Register<EdgingPropDlg>(ClassIds::Edging);
    Register<FencePropDlg>(ClassIds::Fence);
    Register<HeightGridPropDlg>(ClassIds::HeightGrid);
    Register<HeightMapPropDlg>(ClassIds::HeightMap);
    Register<LotBoundaryPropDlg>(ClassIds::LotBoundary);
    Register<PathPropDlg>(ClassIds::Path);
    Register<PondPropDlg>(ClassIds::Pond);
    Register<RealtimeCameraPropDlg>(ClassIds::RealtimeCamera);
    Register<RegionPropDlg>(ClassIds::Region);
    Register<RetWallPropDlg>(ClassIds::RetWall);
    Register<RockBorderPropDlg>(ClassIds::RockBorder);
    Register<SlopePropDlg>(ClassIds::Slope);
    Register<StreamPropDlg>(ClassIds::Stream);
    Register<TreeEditorPropDlg>(ClassIds::TreeEditor);
    Register<ModelObjectPropDlg>(ClassIds::Accessory);
    Register<JumpingJetPropDlg>(ClassIds::JumpingJet);
    // From here on several classes share one panel class and differ in their topics alone; doors,
    // windows and building lights all use the wall object panel.
    RegisterTopics<WallObjectPropDlg, PanelHelp::BuildingLight>(ClassIds::BuildingLight);
    RegisterTopics<WallObjectPropDlg, PanelHelp::Door>(ClassIds::Door);
    RegisterTopics<WallObjectPropDlg, PanelHelp::Window>(ClassIds::Window);
    RegisterTopics<ModelClassPropDlg, PanelHelp::Fountain>(ClassIds::Fountain);
    RegisterTopics<ModelClassPropDlg, PanelHelp::Light>(ClassIds::Light);
    RegisterTopics<ModelClassPropDlg, PanelHelp::Plant>(ClassIds::Plant);
    RegisterTopics<ModelClassPropDlg, PanelHelp::Rock>(ClassIds::Rock);
    RegisterTopics<ModelClassPropDlg, PanelHelp::Tree>(ClassIds::Tree);
    RegisterTopics<ModelClassPropDlg, PanelHelp::Waterfall>(ClassIds::Waterfall);
    RegisterTopics<TopicPropDlg, PanelHelp::Group>(ClassIds::Group);
    RegisterTopics<TopicPropDlg, PanelHelp::Picture>(ClassIds::Picture);
    RegisterTopics<TopicPropDlg, PanelHelp::Text>(ClassIds::Text);
}
