// The style preview makers. None ships yet: the families with style files (fences, the wizards' houses
// and ponds) add theirs as they come.
#include "StylePreviews.h"

std::vector<StylePreviewMaker> GetStylePreviewMakers() { return {}; }
