// The registry of panel makers, keyed by object class id.
#include "document/PanelFactory.h"

#include <map>

namespace {

std::map<int32_t, PanelMakers>& Makers() {
    static std::map<int32_t, PanelMakers> s_makers;
    return s_makers;
}

// The class's own makers where it has them, else the plain panel's.
PanelMakers Find(int32_t classId) {
    PanelMakers found;
    const auto& makers = Makers();
    if (auto own = makers.find(classId); own != makers.end()) {
        found = own->second;
    }
    if (auto plain = makers.find(0); plain != makers.end()) {
        found.tool = found.tool != nullptr ? found.tool : plain->second.tool;
        found.object = found.object != nullptr ? found.object : plain->second.object;
    }
    return found;
}

} // namespace

void RegisterPanelMakers(int32_t classId, PanelMakers makers) { Makers()[classId] = makers; }

void ClearPanelMakers() { Makers().clear(); }

PropDlg* CreateToolPanel(int32_t classId, Props* rows) {
    const PanelMakers makers = Find(classId);
    return makers.tool != nullptr ? makers.tool(rows, classId) : nullptr;
}

PropDlg* CreateObjectPanel(int32_t classId, std::vector<Object*> objects) {
    const PanelMakers makers = Find(classId);
    return makers.object != nullptr ? makers.object(std::move(objects)) : nullptr;
}
