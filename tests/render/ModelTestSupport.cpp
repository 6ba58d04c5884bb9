/*
 * Sets up and tears down the model tests and moves models to and from bytes in memory. The base
 * fixture runs first on the way up and last on the way down, so the recording device and the data
 * file system exist only inside its lifetime.
 */
#include "ModelTestSupport.h"

#include "core/App.h"
#include "support/TestPaths.h"

#include <filesystem>
#include <fstream>
#include <iterator>

void ModelTest::SetUp() {
    RenderTest::SetUp();
    // The base fixture's device is destroyed before its replacement is constructed, so the two
    // never exist together.
    device.reset();
    device = std::make_unique<DrawRecordingDevice>(drawWorlds);
    ASSERT_TRUE(device->Init(nullptr, nullptr));
    device->SetViewportSize(640, 480);
    DataFileSystem::Options options;
    options.installFolder = BuildPath();
    files = std::make_unique<DataFileSystem>(options);
}

void ModelTest::TearDown() {
    App::Get().DeleteSettings();
    files.reset();
    RenderTest::TearDown();
}

std::vector<uint8_t> ModelTest::DataFileBytes(const std::string& relative) {
    std::ifstream in(BuiltDataPath(relative), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool ModelTest::ReadBytes(Model& model, const std::vector<uint8_t>& bytes) {
    MemoryStream stream;
    stream.SetData(bytes.data(), uint32_t(bytes.size()));
    return model.Read(stream);
}

std::vector<uint8_t> ModelTest::WrittenBytes(Model& model) {
    MemoryStream stream;
    stream.SetSize(1 << 20);
    if (!model.Write(stream)) {
        return {};
    }
    // The write position, not the 1 MiB buffer size, gives the length, so the unused tail is left
    // out.
    uint32_t size = stream.Tell();
    return {stream.Data(), stream.Data() + size};
}
