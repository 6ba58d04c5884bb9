// Shared resources: names, counted references, aging and the device passes of the App's libraries.
#include "core/Resource.h"
#include "core/App.h"
#include "core/Control.h"
#include "core/Paths.h"
#include "core/ResourceLibrary.h"

#include <gtest/gtest.h>

namespace {

// A resource that counts its loads and records the device passes it saw.
class CountingResource : public Resource {
public:
    // The log is kept as a plain pointer, so the vector passed in must outlive every device pass.
    // With no log the passes are simply not recorded.
    CountingResource(const std::string& fileName, std::vector<std::string>* log = nullptr)
        : Resource(fileName), passes(log) {}
    void Load() override {
        // Counts each call, so a test can tell a reload from the first load: 0 after a lookup, 1
        // after the first use, 2 after an unload and another use.
        ++loads;
        MarkLoaded();
    }
    void Unload() override { MarkUnloaded(); }
    void OnDeviceLost() override { Note("lost "); }
    void OnDeviceReset() override { Note("reset "); }

    int loads = 0;

private:
    void Note(const char* what) {
        if (passes != nullptr) {
            // The text already ends in a space, so "lost " and a resource named model give "lost
            // model".
            passes->push_back(what + GetName());
        }
    }
    std::vector<std::string>* passes;
};

// Writes into the same list as the resources, which makes the order between resources and controls
// visible.
class PassRecorder : public Control {
public:
    PassRecorder(std::vector<std::string>& log) : Control(-1, 0), passes(log) {}
    void OnDeviceLost() override { passes.push_back("lost control"); }
    void OnDeviceReset() override { passes.push_back("reset control"); }
    std::vector<std::string>& passes;
};

class ResourceTest : public ::testing::Test {
protected:
    // The App is one object for the whole test program, so each test gets fresh libraries here and
    // drops them in TearDown; no resource carries over to the next test.
    void SetUp() override {
        app.CreateLibraries();
        // A start time past the first second, in which nothing is aged.
        app.SetCurrentTime(5000);
    }
    void TearDown() override { app.DeleteLibraries(); }

    CountingResource* AddTo(App::ResourceKind kind, const std::string& name, std::vector<std::string>* log = nullptr) {
        auto resource = std::make_unique<CountingResource>(name, log);
        // Taken before the move empties the unique_ptr. The library owns the resource from then
        // on, and the pointer is good only as long as the library keeps it.
        auto* raw = resource.get();
        app.GetLibrary(kind)->Add(std::move(resource));
        return raw;
    }

    App& app = App::Get();
};

TEST_F(ResourceTest, FindsByNameInAnyCaseAndInAbsoluteForm) {
    CountingResource* texture = AddTo(App::ResourceKind::Texture, "data\\default\\Grass.jpg");
    ResourceLibrary* library = app.GetLibrary(App::ResourceKind::Texture);
    // The install folder is shared by the whole program, so it is saved here and put back before
    // the test ends.
    std::string saved = InstallFolder();
    SetInstallFolder("/opt/Quillmere/");
    EXPECT_EQ(library->Find("DATA\\DEFAULT\\grass.JPG"), texture);
    EXPECT_EQ(library->Find("/opt/quillmere/data\\default\\grass.jpg"), texture);
    EXPECT_EQ(library->Find(".\\data/default/grass.jpg"), texture);
    SetInstallFolder(saved);
    EXPECT_EQ(library->Find("data\\default\\other.jpg"), nullptr);
    EXPECT_EQ(texture->loads, 0); // finding neither loads nor stamps
    // The single reference is the library's own.
    EXPECT_EQ(texture->GetRefCount(), 1);
}

TEST_F(ResourceTest, ReferencesCountHolders) {
    CountingResource* model = AddTo(App::ResourceKind::Model, "tree.qvm");
    CountingResource* other = AddTo(App::ResourceKind::Model, "rock.qvm");
    {
        ResourceRef<CountingResource> first = model;
        ResourceRef<CountingResource> second = first;
        // The library, first and second make three.
        EXPECT_EQ(model->GetRefCount(), 3);
        // Assigning gives back the old reference and takes the new one: model goes from 3 to 2,
        // other from 1 to 2.
        second = other;
        EXPECT_EQ(model->GetRefCount(), 2);
        EXPECT_EQ(other->GetRefCount(), 2);
        first = model; // the same resource again changes nothing
        EXPECT_EQ(model->GetRefCount(), 2);
        // A move hands the reference over without changing the count. That first no longer holds
        // one shows below, where releasing moved leaves only the library's.
        ResourceRef<CountingResource> moved = std::move(first);
        EXPECT_EQ(model->GetRefCount(), 2);
        moved.Release();
        EXPECT_EQ(model->GetRefCount(), 1);
    }
    // The end of the block gave back the reference that second held.
    EXPECT_EQ(other->GetRefCount(), 1);
}

TEST_F(ResourceTest, AgingUnloadsOnlyIdleResourcesHeldByTheLibraryAlone) {
    CountingResource* idle = AddTo(App::ResourceKind::Texture, "idle.jpg");
    CountingResource* held = AddTo(App::ResourceKind::Texture, "held.jpg");
    CountingResource* recent = AddTo(App::ResourceKind::Texture, "recent.jpg");
    CountingResource* shader = AddTo(App::ResourceKind::Shader, "water.fx");
    // A holder besides the library, which keeps this resource loaded however long it has been
    // idle.
    ResourceRef<> material = held;
    app.SetCurrentTime(5000);
    // Touch loads a resource that is not loaded and stamps it with the App's clock, here 5000.
    for (Resource* r : std::initializer_list<Resource*>{idle, held, shader}) {
        r->Touch();
    }
    app.SetCurrentTime(6000);
    recent->Touch();
    app.SetCurrentTime(6500); // 1.5 s after the first touches, 0.5 s after the last

    app.AgeResources();
    // Idle for 1500 ms with no other holder, so it goes. The recent one has the same single holder
    // but only 500 ms behind it, so it stays.
    EXPECT_FALSE(idle->IsLoaded());
    EXPECT_TRUE(held->IsLoaded());
    EXPECT_TRUE(recent->IsLoaded());
    EXPECT_TRUE(shader->IsLoaded()); // shaders are never aged
    EXPECT_EQ(app.GetLastAgingTime(), 6500u);

    // The next use reloads and stamps it.
    idle->Touch();
    // One load at 5000 and one after the aging pass unloaded it.
    EXPECT_EQ(idle->loads, 2);
    EXPECT_EQ(idle->GetLastUse(), 6500u);
}

TEST_F(ResourceTest, NoAgingInTheFirstSecond) {
    CountingResource* texture = AddTo(App::ResourceKind::Texture, "early.jpg");
    app.SetCurrentTime(0);
    texture->Touch();
    EXPECT_TRUE(texture->IsLoaded()); // a load at clock time 0 still counts as loaded
    app.SetCurrentTime(900);
    app.AgeResources();
    EXPECT_TRUE(texture->IsLoaded());
}

TEST_F(ResourceTest, DevicePassesReachEveryLibraryThenTheActiveControls) {
    std::vector<std::string> passes;
    // Added in another order than the one expected below, so the log shows the App's own order of
    // libraries and not the order of adding.
    const App::ResourceKind kinds[] = {App::ResourceKind::Sound,       App::ResourceKind::Model,
                                       App::ResourceKind::CubeTexture, App::ResourceKind::Preview,
                                       App::ResourceKind::Texture,     App::ResourceKind::Shader};
    const char* names[] = {"sound", "model", "cube", "preview", "texture", "shader"};
    for (size_t i = 0; i < std::size(kinds); ++i) {
        AddTo(kinds[i], names[i], &passes);
    }
    PassRecorder control(passes);
    app.AddActiveControl(&control);
    app.OnDeviceLost();
    app.OnDeviceReset();
    // The control lives on this test's stack and the App outlives it, so it must leave the active
    // list before the test returns.
    app.RemoveActiveControl(&control);
    // The whole loss pass comes before the reset pass, and in both the control follows the six
    // resources.
    EXPECT_EQ(passes,
              (std::vector<std::string>{"lost model", "lost preview", "lost shader", "lost texture", "lost cube",
                                        "lost sound", "lost control", "reset model", "reset preview", "reset shader",
                                        "reset texture", "reset cube", "reset sound", "reset control"}));
}

TEST_F(ResourceTest, ANameAddedAgainMapsToTheNewerResource) {
    CountingResource* older = AddTo(App::ResourceKind::Model, "copy.qvm");
    CountingResource* newer = AddTo(App::ResourceKind::Model, "COPY.qvm");
    EXPECT_NE(older, newer);
    // The two spellings count as one name, and the later Add takes it over.
    EXPECT_EQ(app.GetLibrary(App::ResourceKind::Model)->Find("copy.qvm"), newer);
}

} // namespace
