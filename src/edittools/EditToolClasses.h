// The engine classes of the editing tools: the start-up calls RegisterEditToolClasses once, before the
// document's stand-in tools fill the slots still empty and before the registry runs the classes'
// one-time set-up, so that the tools' code is linked in and the main window offers their commands.
#pragma once

void RegisterEditToolClasses();
