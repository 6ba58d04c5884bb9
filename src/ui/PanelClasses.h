// The property panels the user interface offers the floors below it: one entry per panel class in the
// panel factory (document/PanelFactory.h), keyed by object class id, and the plain panel for every
// class without one. The program registers them once at start-up.
#pragma once

void RegisterPanelClasses();
