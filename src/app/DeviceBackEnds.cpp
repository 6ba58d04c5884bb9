/*
 * Supplies one factory per back end; each makes its device, gives it the caller's hooks and passes
 * ownership back.
 */
#include "app/DeviceBackEnds.h"

#include "render/gl/HwDevice.h"
#include "render/soft/SoftwareDevice.h"

const DeviceFactories& GetDeviceBackEnds() {
    // Filled by position, hardware first, on the first call; later calls return the same table.
    static const DeviceFactories backEnds{
        [](const DeviceHooks& hooks) -> std::unique_ptr<Device> {
            auto hardware = std::make_unique<HwDevice>();
            hardware->SetHooks(hooks);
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
