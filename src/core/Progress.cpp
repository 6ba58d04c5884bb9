// Progress windows and the message pump of long computations.
#include "core/Progress.h"

#include "platform/widgets/Accelerators.h"
#include "platform/window/Message.h"

namespace {

class SilentProgress final : public ProgressWindow {
public:
    void Start(const char*, bool* cancel) override {
        if (cancel != nullptr) {
            *cancel = false;
        }
    }
    void SetRange(int32_t) override {}
    void SetPos(int32_t) override {}
};

ProgressWindowMaker s_maker = nullptr;

} // namespace

void SetProgressWindowMaker(ProgressWindowMaker maker) { s_maker = maker; }

std::unique_ptr<ProgressWindow> CreateProgressWindow() {
    if (s_maker != nullptr) {
        if (std::unique_ptr<ProgressWindow> window = s_maker()) {
            return window;
        }
    }
    return std::make_unique<SilentProgress>();
}

bool PumpMessages() {
    // A window that asks to be painted again from its own paint would keep this busy: the cap ends it.
    constexpr int MaxMessages = 100000;
    Platform::Message message;
    for (int i = 0; i < MaxMessages && Platform::PeekMessage(message, Platform::PeekMode::Remove); ++i) {
        if (message.kind == Platform::MessageKind::Quit) {
            Platform::PostQuit(int(message.param1));
            return false;
        }
        if (!Platform::RunMessageFilters(message)) {
            Platform::DispatchMessage(message);
        }
    }
    return true;
}
