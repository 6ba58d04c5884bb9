// Handles, the control table, deferred deletion, creation through the class registry and broadcasts.
#include "core/ControlTable.h"
#include "core/App.h"
#include "core/ClassInfo.h"
#include "core/Control.h"
#include "core/MemoryStream.h"
#include "core/Persist.h"

#include <gtest/gtest.h>

namespace {

// Ids of the two classes below; the registry of this program has no table, so each takes the slot of
// its own id.
constexpr int32_t PondId = 27;
constexpr int32_t SceneId = 1;

// Stand-ins for two registered classes: a scene object and the document, which is no scene object.
class FakeObject : public Control {
public:
    using Control::Control;
    bool IsObject() const override { return true; }
};

// The identity a registered class declares: its id, its name and the kind test down to its base.
#define FAKE_CLASS(Name, Base)                                                                                         \
public:                                                                                                                \
    static constexpr int32_t ClassId = Name##Id;                                                                       \
    static constexpr const char* ClassName = #Name;                                                                    \
    bool IsKindOf(int32_t classId) const override { return classId == ClassId || Base::IsKindOf(classId); }            \
    int32_t GetClassId() const override { return ClassId; }                                                            \
    const char* GetClassName() const override { return ClassName; }

class Pond : public FakeObject {
    FAKE_CLASS(Pond, FakeObject)

public:
    Pond(int32_t index, uint32_t magic) : FakeObject(index, magic) { ++s_alive; }
    ~Pond() override {
        --s_alive;
        // A control may delete another from its destructor; the same flush must free it.
        App::Get().DeleteControl(dependant);
    }
    static inline int s_alive = 0;
    Control* dependant = nullptr;
};

class Scene : public Control {
    FAKE_CLASS(Scene, Control)

public:
    using Control::Control;
    void OnQueuedEvent(const ControlEvent* event) override { received.push_back(event->value); }
    void OnSceneEvent(Control* sender, int32_t code, void*, int32_t) override {
        received.push_back(code);
        lastSender = sender;
    }
    std::vector<int32_t> received;
    Control* lastSender = nullptr;
};

ClassInfoOf<Pond> s_pondInfo;
ClassInfoOf<Scene> s_sceneInfo;

class ControlTableTest : public ::testing::Test {
protected:
    void TearDown() override { App::Get().GetControlTable().DeleteAll(); }
    App& app = App::Get();
};

TEST_F(ControlTableTest, ResolvesLiveHandlesOnly) {
    Control* pond = app.CreateControl(PondId);
    ASSERT_NE(pond, nullptr);
    Handle handle = MakeHandle(pond);
    EXPECT_EQ(ResolveHandle(handle), pond);
    EXPECT_NE(handle.Magic, 0u);

    Handle wrongMagic{handle.Index, handle.Magic + 1};
    Handle beyond{app.GetControlTable().GetEntryCount(), handle.Magic};
    for (Handle dead : {NullHandle, wrongMagic, beyond, Handle{-7, 1}}) {
        EXPECT_EQ(ResolveHandle(dead), nullptr) << dead.Index << "," << dead.Magic;
    }
    EXPECT_EQ(MakeHandle(nullptr), NullHandle);
}

TEST_F(ControlTableTest, DeletedControlStopsResolvingAtOnceAndIsFreedByTheFlush) {
    Control* pond = app.CreateControl(PondId);
    Handle handle = MakeHandle(pond);
    int alive = Pond::s_alive;
    app.DeleteControl(pond);
    app.DeleteControl(pond); // a second delete before the flush must not free it twice
    EXPECT_EQ(ResolveHandle(handle), nullptr);
    EXPECT_EQ(Pond::s_alive, alive); // still usable until the frame ends
    app.FlushDeletes();
    EXPECT_EQ(Pond::s_alive, alive - 1);
}

TEST_F(ControlTableTest, ReusesTheLastFreedIndexWithAFreshMagic) {
    Control* first = app.CreateControl(PondId);
    Control* second = app.CreateControl(PondId);
    Handle firstHandle = MakeHandle(first);
    Handle secondHandle = MakeHandle(second);
    app.DeleteControl(first);
    app.DeleteControl(second);
    app.FlushDeletes();

    Control* reused = app.CreateControl(PondId);
    // The flush frees the queue from its end, so the first control's index is the last one freed.
    EXPECT_EQ(reused->Index, firstHandle.Index);
    EXPECT_GT(reused->Magic, secondHandle.Magic);
    EXPECT_EQ(ResolveHandle(firstHandle), nullptr);
    EXPECT_EQ(ResolveHandle(secondHandle), nullptr);
}

TEST_F(ControlTableTest, DestructorDeletionsAreFreedInTheSameFlush) {
    auto* owner = static_cast<Pond*>(app.CreateControl(PondId));
    Control* dependant = app.CreateControl(PondId);
    owner->dependant = dependant;
    Handle dependantHandle = MakeHandle(dependant);
    int alive = Pond::s_alive;
    app.DeleteControl(owner);
    app.FlushDeletes();
    EXPECT_EQ(Pond::s_alive, alive - 2);
    EXPECT_EQ(ResolveHandle(dependantHandle), nullptr);
    EXPECT_EQ(app.GetControlTable().GetQueuedCount(), 0u);
}

TEST_F(ControlTableTest, DestroyingAQueuedControlFreesItOnce) {
    Control* pond = app.CreateControl(PondId);
    int alive = Pond::s_alive;
    app.DeleteControl(pond);
    app.DestroyControl(pond);
    EXPECT_EQ(Pond::s_alive, alive - 1);
    app.FlushDeletes(); // must not touch the freed control (the sanitizer would report it)
    EXPECT_EQ(Pond::s_alive, alive - 1);
}

TEST_F(ControlTableTest, CreatesByIdAndByNameWithoutRegardToCase) {
    Control* byName = app.CreateControlByName("pond");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->GetClassId(), PondId);
    EXPECT_STREQ(byName->GetClassName(), "Pond");
    Control* scene = app.CreateControlByName("SCENE");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetClassId(), SceneId);

    // Kind tests follow the bases down to the abstract id 0.
    EXPECT_TRUE(byName->IsKindOf(PondId));
    EXPECT_TRUE(byName->IsKindOf(0));
    EXPECT_FALSE(byName->IsKindOf(SceneId));
}

TEST_F(ControlTableTest, UnknownClassIsFatal) {
    EXPECT_DEATH(app.CreateControlByName("NoSuchClass"), "Control class NoSuchClass not found");
    EXPECT_DEATH(app.CreateControl(4000), "Control class 4000 not found");
}

TEST_F(ControlTableTest, ResolveObjectHandleAcceptsOnlySceneObjects) {
    Control* pond = app.CreateControl(PondId);
    Control* scene = app.CreateControl(SceneId);
    EXPECT_EQ(ResolveObjectHandle<FakeObject>(MakeHandle(pond)), pond);
    // The document passes a kind test against the abstract object id, yet it is no scene object.
    EXPECT_TRUE(scene->IsKindOf(0));
    EXPECT_EQ(ResolveObjectHandle<FakeObject>(MakeHandle(scene)), nullptr);
    EXPECT_EQ(ResolveObjectHandle<FakeObject>(NullHandle), nullptr);
}

TEST_F(ControlTableTest, BroadcastReachesLiveListenersAndDropsDeadOnes) {
    Control* sender = app.CreateControl(PondId);
    auto* live = static_cast<Scene*>(app.CreateControl(SceneId));
    Control* dead = app.CreateControl(SceneId);
    sender->AddListener(MakeHandle(dead));
    sender->AddListener(MakeHandle(live));
    app.DeleteControl(dead);

    sender->Broadcast(42, nullptr, 0);
    EXPECT_EQ(live->received, std::vector<int32_t>{42});
    EXPECT_EQ(live->lastSender, sender);
    ASSERT_EQ(sender->GetListeners().size(), 1u);
    EXPECT_EQ(sender->GetListeners()[0], MakeHandle(live));
}

TEST_F(ControlTableTest, EventsPostedDuringDeliveryWaitForTheNextFrame) {
    class Reposter : public Scene {
    public:
        using Scene::Scene;
        void OnQueuedEvent(const ControlEvent* event) override {
            Scene::OnQueuedEvent(event);
            App::Get().PostEvent(GetHandle(), 0, event->value + 1);
        }
    };
    // Stored by hand: the reposting class is not registered.
    ControlTable& table = app.GetControlTable();
    Handle handle = table.AllocHandle();
    auto* target = new Reposter(handle.Index, handle.Magic);
    table.Store(handle, target);
    Control* gone = app.CreateControl(SceneId);
    app.PostEvent(MakeHandle(gone), 0, 99);
    app.DeleteControl(gone);
    app.PostEvent(handle, 0, 1);

    app.DeliverEvents();
    EXPECT_EQ(target->received, std::vector<int32_t>{1});
    app.DeliverEvents();
    EXPECT_EQ(target->received, (std::vector<int32_t>{1, 2}));
    app.DestroyControl(target);
    app.DeliverEvents(); // the reposted event's target is gone: dropped
}

TEST(Handle, WritesIndexThenMagicAndReadsMissingKeysAsZero) {
    MemoryStream stream;
    stream.SetSize(256);
    Persist writer(&stream);
    Handle{12, 4000000000u}.Write(writer);
    stream.Truncate(stream.Tell());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.Data()), stream.Size()), "Index=12\nMagic=4000000000\n");

    stream.Seek(0);
    Persist reader(&stream);
    Handle read;
    read.Read(reader);
    EXPECT_EQ(read, (Handle{12, 4000000000u}));

    MemoryStream other;
    const std::string onlyMagic = "Magic=7\n";
    other.SetData(onlyMagic.data(), static_cast<uint32_t>(onlyMagic.size()));
    Persist partial(&other);
    read.Read(partial);
    EXPECT_EQ(read, (Handle{0, 7}));
}

TEST_F(ControlTableTest, DeleteAllReportsAndFreesWhatIsLeft) {
    ControlTable table;
    Handle handle = table.AllocHandle();
    EXPECT_EQ(table.Resolve(handle), nullptr); // empty until stored
    table.Store(handle, new Scene(handle.Index, handle.Magic));
    table.Create(PondId);
    EXPECT_EQ(table.DeleteAll(), 2);
    EXPECT_EQ(table.GetLiveCount(), 0);
}

} // namespace
