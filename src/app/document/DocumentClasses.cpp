// Links in the document floor's engine classes.
#include "app/document/DocumentClasses.h"

#include "app/document/Group.h"
#include "app/document/Scene.h"
#include "app/document/View.h"

void RegisterDocumentClasses() {
    (void)Group::GetClassInfo();
    (void)View::GetClassInfo();
    RegisterSceneClasses();
}
