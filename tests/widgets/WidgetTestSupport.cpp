#include "WidgetTestSupport.h"

#include "platform/Canvas.h"

namespace WidgetTest {

void Host::OnPaint(Platform::Canvas& canvas) { canvas.FillSolid(GetClientRect(), Platform::Theme::Face); }

} // namespace WidgetTest
