// Start-up and shutdown of the design program, which App::InitInstance and App::ExitInstance run. The
// entry point, and a test that starts the program, installs it in the App first.
#pragma once

#include "core/AppServices.h"

#include <memory>

class AppStartup final : public StartupService {
public:
    // Installs the design program's start-up in the App unless it is there already.
    static void Install();
    // The installed start-up; null before Install.
    static AppStartup* Get();

    AppStartup();
    ~AppStartup() override;

    // Starts the program; false when it must end at once (another instance runs).
    bool InitInstance(int argc, char** argv) override;
    // Releases what start-up made in the order of dependence: every resource before the device.
    void ExitInstance() override;

    // What start-up made on the floors above the core; it lives from InitInstance to ExitInstance.
    struct Parts;
    const Parts* GetParts() const { return parts.get(); }

private:
    std::unique_ptr<Parts> parts;
};
