// The interface font pointer shared by all skinned drawing.
#include "ui/InterfaceText.h"

namespace {
Platform::Font* s_interfaceFont = nullptr;
}

Platform::Font* GetInterfaceFont() { return s_interfaceFont; }

void SetInterfaceFont(Platform::Font* font) { s_interfaceFont = font; }
