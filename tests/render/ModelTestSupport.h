// What the model tests share: the data file system over the build's data folder (where the content
// generator wrote the fixture model) and helpers that read model files from bytes.
#pragma once

#include "support/RenderTestSupport.h"

#include "core/DataFileSystem.h"
#include "core/MemoryStream.h"
#include "render/Model.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The test device that also keeps the world matrix of every indexed draw.
class DrawRecordingDevice : public TestDevice {
public:
    explicit DrawRecordingDevice(std::vector<Matrix>& worlds) : drawWorlds(worlds) {}
    void DrawIndexed(int32_t vertexCount, int32_t triangleCount) override {
        drawWorlds.push_back(lastWorld);
        TestDevice::DrawIndexed(vertexCount, triangleCount);
    }
    CaptureState GetCaptureState() const override { return captureState; }
    CaptureState captureState = CaptureState::None;

private:
    std::vector<Matrix>& drawWorlds;
};

class ModelTest : public RenderTest {
protected:
    static constexpr const char* FixtureName = "data\\test\\fixture.qvm";

    void SetUp() override;
    void TearDown() override;

    // The bytes of a file of the build's data folder.
    static std::vector<uint8_t> DataFileBytes(const std::string& relative);
    // Reads the bytes into the model; the stream is as large as the bytes.
    static bool ReadBytes(Model& model, const std::vector<uint8_t>& bytes);
    // What the model's writer writes.
    static std::vector<uint8_t> WrittenBytes(Model& model);

    std::unique_ptr<DataFileSystem> files;
    std::vector<Matrix> drawWorlds;
};
