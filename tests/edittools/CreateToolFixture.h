// A fixture for the Add tools and the point tools over the real objects of the garden: the built data
// folder with its texts, models and textures, the App's libraries, the objects' default tables, the
// real terrain, and panel makers that record which panel an Add tool asked for.
#pragma once

#include "ToolFixture.h"

#include "core/DataFileSystem.h"
#include "render/RenderServices.h"

#include <memory>
#include <string>
#include <vector>

class Props;

namespace fixture {

class CreateToolTest : public ToolTest {
public:
    // The tool panels asked for: the class and the table of each.
    struct PanelRequest {
        int32_t classId;
        Props* rows;
    };
    static std::vector<PanelRequest>& PanelRequests();

protected:
    CreateToolTest();
    ~CreateToolTest() override;

    CursorPoint ScreenOf(const Vec3& world) const;
    void MoveTo(const Vec3& world);
    void Click(const Vec3& world);
    // A right press and release at the point, as a click that never became an orbit.
    void RightClick(const Vec3& world);
    // The start of the next frame: the queued events go out, then the scene updates.
    void NextFrame();
    // The scene's objects of the class.
    std::vector<Object*> ObjectsOf(int32_t classId) const;
    int32_t UndoCount() const;
    std::string UndoName() const;
    // The first line of a command's text: the name of its undo steps.
    static std::string CommandName(int32_t command);

private:
    std::string savedInstall;
    std::unique_ptr<DataFileSystem> files;
    std::unique_ptr<RenderServices> renderServices;
};

} // namespace fixture
