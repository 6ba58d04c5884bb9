// The standard control classes under the names dialog templates use.
#include "platform/widgets/Button.h"
#include "platform/widgets/Dialog.h"
#include "platform/widgets/Edit.h"
#include "platform/widgets/ListBox.h"
#include "platform/widgets/ListView.h"
#include "platform/widgets/ProgressBar.h"
#include "platform/widgets/Static.h"
#include "platform/widgets/Trackbar.h"

#include <map>

namespace Platform {

// Fills a map from control class names to factories, so that a control can be made from its name
// alone. Each call of a factory returns a new object, which the caller owns. An entry already held
// under one of these names is replaced, while other entries stay. Names compare by case, so
// "Button" does not find "button".
void RegisterStandardControls(std::map<std::string, ControlFactory, std::less<>>& classes) {
    classes["button"] = [] { return std::make_unique<Button>(); };
    classes["static"] = [] { return std::make_unique<Static>(); };
    classes["hyperlink"] = [] { return std::make_unique<HyperLink>(); };
    classes["edit"] = [] { return std::make_unique<Edit>(); };
    classes["listbox"] = [] { return std::make_unique<ListBox>(); };
    classes["combobox"] = [] { return std::make_unique<ComboBox>(); };
    classes["listview"] = [] { return std::make_unique<ListView>(); };
    classes["trackbar"] = [] { return std::make_unique<Trackbar>(); };
    classes["progress"] = [] { return std::make_unique<ProgressBar>(); };
}

} // namespace Platform
