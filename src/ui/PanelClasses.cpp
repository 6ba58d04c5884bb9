// The panel factory's entries: the plain panel and one entry per panel class.
#include "ui/PanelClasses.h"

#include "document/ClassIds.h"
#include "document/PanelFactory.h"
#include "ui/ClassPanels.h"

namespace {

PropDlg* MakePlainToolPanel(Props* table, int32_t objectClass) { return new PropDlg(table, objectClass); }
PropDlg* MakePlainObjectPanel(std::vector<Object*> selected) { return new PropDlg(std::move(selected)); }

template <class Panel> PropDlg* MakeToolPanel(Props* table, int32_t objectClass) {
    return new Panel(table, objectClass);
}
template <class Panel> PropDlg* MakeObjectPanel(std::vector<Object*> selected) {
    return new Panel(std::move(selected));
}
template <class Panel> void Register(int32_t classId) {
    RegisterPanelMakers(classId, {MakeToolPanel<Panel>, MakeObjectPanel<Panel>});
}

// Panels that differ from their base only in their help topics.
template <class Panel, int32_t ToolTopic, int32_t ObjectTopic> PropDlg* MakeTopicToolPanel(Props* table, int32_t id) {
    return new Panel(table, id, PanelTopics{ToolTopic, ObjectTopic});
}
template <class Panel, int32_t ToolTopic, int32_t ObjectTopic>
PropDlg* MakeTopicObjectPanel(std::vector<Object*> selected) {
    return new Panel(std::move(selected), PanelTopics{ToolTopic, ObjectTopic});
}
template <class Panel, int32_t ToolTopic, int32_t ObjectTopic> void RegisterTopics(int32_t classId) {
    RegisterPanelMakers(classId, {MakeTopicToolPanel<Panel, ToolTopic, ObjectTopic>,
                                  MakeTopicObjectPanel<Panel, ToolTopic, ObjectTopic>});
}

// The help-only panels on the plain panel: its behaviour and creation, their own topics.
class TopicPropDlg : public ClassPropDlg {
public:
    TopicPropDlg(Props* table, int32_t objectClass, PanelTopics helpTopics)
        : ClassPropDlg(table, objectClass, helpTopics) {
        refreshAfterCreate = false;
    }
    TopicPropDlg(std::vector<Object*> selected, PanelTopics helpTopics)
        : ClassPropDlg(std::move(selected), helpTopics) {
        refreshAfterCreate = false;
    }
};

} // namespace

void RegisterPanelClasses() {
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
    RegisterTopics<WallObjectPropDlg, 716, 717>(ClassIds::BuildingLight);
    RegisterTopics<WallObjectPropDlg, 96, 505>(ClassIds::Door);
    RegisterTopics<WallObjectPropDlg, 97, 533>(ClassIds::Window);
    RegisterTopics<ModelClassPropDlg, 162, 582>(ClassIds::Fountain);
    RegisterTopics<ModelClassPropDlg, 139, 568>(ClassIds::Light);
    RegisterTopics<ModelClassPropDlg, 423, 571>(ClassIds::Plant);
    RegisterTopics<ModelClassPropDlg, 140, 569>(ClassIds::Rock);
    RegisterTopics<ModelClassPropDlg, 137, 566>(ClassIds::Tree);
    RegisterTopics<ModelClassPropDlg, 161, 581>(ClassIds::Waterfall);
    RegisterTopics<TopicPropDlg, 547, 547>(ClassIds::Group);
    RegisterTopics<TopicPropDlg, 102, 538>(ClassIds::Picture);
    RegisterTopics<TopicPropDlg, 157, 577>(ClassIds::Text);
}
