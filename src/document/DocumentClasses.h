// The engine classes of the document floor. Each registers itself in its slot of the class table when
// its code is part of the program; the start-up calls RegisterDocumentClasses once, before the
// registry runs the classes' one-time set-up, so that the code is linked in and a document that names
// the classes finds them.
#pragma once

void RegisterDocumentClasses();
