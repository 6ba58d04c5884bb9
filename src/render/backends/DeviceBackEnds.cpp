#include "render/backends/DeviceBackEnds.h"

#include "platform/system/Process.h"
#include "platform/system/System.h"
#include "render/gl/GlProbe.h"
#include "render/gl/HwDevice.h"
#include "render/soft/SoftwareDevice.h"

#include <cstdio>
#include <cstring>

namespace {

// A driver that takes longer than this to make a context gives no answer, and the device asks again in
// the program's own process.
constexpr uint32_t ProbeTimeoutMs = 10000;

Platform::OutputProcess s_probe;
// Only an executable whose main asks RunAsAdapterProbe first answers when it is started as the probe. A
// program that runs the design program within itself (a test, a benchmark) would run as a whole once
// more, with all it starts, so it starts no probe and the device asks in its own process.
bool s_answersProbe = false;

ProbeAnswer TakeProbeAnswer(GlLimits& limits, std::string& reason) {
    std::string text;
    if (!s_probe.IsStarted() || !s_probe.ReadAll(text, ProbeTimeoutMs)) {
        s_probe.Stop();
        return ProbeAnswer::None;
    }
    return ReadAdapterProbe(text, limits, reason);
}

} // namespace

const DeviceFactories& GetDeviceBackEnds() {
    static const DeviceFactories backEnds{
        [](const DeviceHooks& hooks) -> std::unique_ptr<Device> {
            auto hardware = std::make_unique<HwDevice>();
            hardware->SetHooks(hooks);
            hardware->SetAdapterProbe(TakeProbeAnswer);
            return hardware;
        },
        [](const DeviceHooks& hooks) -> std::unique_ptr<Device> {
            auto software = std::make_unique<SoftwareDevice>();
            software->SetHooks(hooks);
            return software;
        },
    };
    return backEnds;
}

void StartAdapterProbe() {
    const std::string program = Platform::ExecutablePath();
    if (s_answersProbe && !program.empty()) {
        s_probe.Start({program, AdapterProbeArgument});
    }
}

void EndAdapterProbe() { s_probe.Stop(); }

bool RunAsAdapterProbe(int argc, char** argv, int& exitCode) {
    s_answersProbe = true;
    if (argc != 2 || std::strcmp(argv[1], AdapterProbeArgument) != 0) {
        return false;
    }
    const std::string answer = ProbeAdapter();
    exitCode =
        std::fwrite(answer.data(), 1, answer.size(), stdout) == answer.size() && std::fflush(stdout) == 0 ? 0 : 1;
    return true;
}
