// Links in the document floor's engine classes.
#include "document/DocumentClasses.h"

#include "document/Group.h"
#include "document/Scene.h"
#include "document/View.h"

void RegisterDocumentClasses() {
    (void)Group::GetClassInfo();
    (void)View::GetClassInfo();
    RegisterSceneClasses();
}
