// The editing tools in the program: their classes, and the viewport's capture and cursor and the main
// window's context menu as the tools reach them.
#pragma once

// Registers the tool classes and installs the windows' answers for the tools; once, at start-up,
// before the document's stand-ins fill the slots still empty.
void InstallEditTools();
