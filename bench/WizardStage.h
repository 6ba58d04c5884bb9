// What the benchmarks of the welcome screen and the wizards share: the program's document, object classes
// and data on the sample gardens' stage (the software device in an off-screen window), with the skin, the
// interface font, a main window that owns the dialogs, and a prompter that answers every question with
// its default, so that nothing waits for a user. Made once per benchmark program.
#pragma once

#include "samples/SampleStage.h"

#include "core/App.h"
#include "core/Prompter.h"
#include "platform/font/Font.h"
#include "platform/window/Window.h"
#include "ui/InterfaceText.h"
#include "ui/UIHost.h"
#include "ui/UISkin.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace bench {

class QuietPrompter final : public Prompter {
public:
    int Show(const std::string& text, unsigned flags) override {
        std::fprintf(stderr, "prompt: %s\n", text.c_str());
        return DefaultPromptButton(flags);
    }
};

class MainWindowHost final : public UIHost {
public:
    Platform::Window* GetMainWindow() override { return window; }
    void ShowHelpTopic(int32_t) override {}
    void RunCommand(int32_t) override {}
    Platform::Window* window = nullptr;
};

struct WizardStage {
    std::unique_ptr<Samples::SampleStage> stage;
    std::unique_ptr<UISkin> skin;
    std::unique_ptr<Platform::Font> font;
    Platform::Window main;
    MainWindowHost host;
    QuietPrompter prompter;
};

// The stage, made on the first call; null (with the reason on stderr) when it cannot start.
inline WizardStage* GetWizardStage() {
    static WizardStage* s_stage = []() -> WizardStage* {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
        auto* made = new WizardStage;
        char folder[] = "/tmp/qm-bench-wizard-XXXXXX";
        const char* scratch = mkdtemp(folder);
        std::string reason;
        made->stage =
            Samples::SampleStage::Create(std::filesystem::path(QM_DATA_DIR).parent_path().string(),
                                         std::string(scratch != nullptr ? scratch : "/tmp") + "/log.txt", reason);
        if (made->stage == nullptr) {
            std::fprintf(stderr, "the stage does not start: %s\n", reason.c_str());
            return nullptr;
        }
        made->skin = std::make_unique<UISkin>();
        made->font = Platform::Font::Create("MS Shell Dlg", 8);
        SetInterfaceFont(made->font.get());
        if (!made->main.CreateTopLevel(nullptr, {0, 0, 1024, 768},
                                       Platform::WindowStyle::Popup | Platform::WindowStyle::Visible)) {
            std::fprintf(stderr, "no main window\n");
            return nullptr;
        }
        made->skin->SetMainWindow(&made->main);
        made->host.window = &made->main;
        SetUIHost(&made->host);
        App::Get().SetPrompter(&made->prompter);
        return made;
    }();
    return s_stage;
}

} // namespace bench
