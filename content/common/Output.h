// Where a generator puts its files: paths under the data folder given on its command line. A file is
// rewritten only when its bytes change, so that later build steps see no needless changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Content {

class Output {
public:
    // From the generator's arguments: argv[1] is the data folder.
    Output(int argc, char** argv);

    // Writes bytes to the path below the data folder (forward slashes), making its folders. An empty
    // result of an encoder counts as a failure.
    void Save(const std::string& relativePath, const std::vector<uint8_t>& bytes);

    // The generator's exit code: 0 when every file was written.
    int Finish() const;

private:
    std::string dataFolder;
    bool failed = false;
};

// Where a picture of the interface's skin lies below the data folder, as the interface reads it:
// "ui/skin/ID.bmp", ID one of SkinBitmapId (platform/ResourceIds.h).
std::string SkinPicturePath(int id);

} // namespace Content
