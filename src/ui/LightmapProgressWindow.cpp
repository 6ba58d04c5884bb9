/*
 * Passes a lightmap build's progress to a window made by Start, which receives a pointer to the
 * cancel flag; before Start, range and position calls do nothing.
 */
#include "ui/LightmapProgressWindow.h"

LightmapProgressWindow::LightmapProgressWindow() = default;

// Closing the dialog gives the main window back.
LightmapProgressWindow::~LightmapProgressWindow() = default;

void LightmapProgressWindow::Start(const char* title) {
    window = CreateProgressWindow();
    window->Start(title, &cancelPressed);
}

void LightmapProgressWindow::SetRange(int32_t steps) {
    if (window) {
        window->SetRange(steps);
    }
}

void LightmapProgressWindow::SetPos(int32_t position) {
    if (window) {
        window->SetPos(position);
    }
}
