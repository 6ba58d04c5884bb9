/*
 * Paints the test host's whole client area in the theme's face colour.
 */
#include "WidgetTestSupport.h"

#include "platform/window/Canvas.h"

namespace WidgetTest {

void Host::OnPaint(Platform::Canvas& canvas) { canvas.FillSolid(GetClientRect(), Platform::Theme::Face); }

} // namespace WidgetTest
