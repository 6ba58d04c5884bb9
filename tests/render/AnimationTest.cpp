// Skeletal animation: the ".qva" file and what its reader refuses, the clip resource and its default,
// quaternions, tracks that loop or hold their last key, and the player's fades, refusals and mirrored
// bones; and the user part overrides with their hash.
#include "support/RenderTestSupport.h"

#include "core/App.h"
#include "core/DataFileSystem.h"
#include "render/Animation.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/UserPartOverrides.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds small clips in memory, encodes them to bytes and checks both the reader on those bytes
// and the playback on a model of four nodes. The fixture writes encoded clips into the scratch
// folder that its file system uses as install folder, so GetAnimation loads them by data path.
// Playback tests create a track or start the player first and then step time with RunFixedFrame.
// Poses are read from the track's bindings or from the node matrices of the shared model. The
// override tests at the end use that same model as the "other" model and add up the expected
// hashes by hand.
AnimationKeyframe Key(float time, const Vec3& position, float angleY) {
    return {time, position, Quaternion::FromAxisAngle(Vec3(0, 1, 0), angleY)};
}

// Two bones: the first moves from x 0 to 10 over a second and turns a quarter, the second stays.
AnimationClip TwoBoneClip(float length = 2.0f) {
    AnimationClip clip;
    // The length is independent of the last key: with the default of 2 s, bone_a reaches its last
    // key at 1 s and holds it for the second that remains.
    clip.length = length;
    // The angle is a quarter turn in radians. Halfway, at 0.5 s, the track must give x 5 and an
    // eighth of a turn, 0.785. The closing 0 is the mirrored flag.
    clip.channels.push_back({"bone_a", {Key(0, Vec3(0, 0, 0), 0), Key(1, Vec3(10, 0, 0), 1.5707964f)}, 0});
    clip.channels.push_back({"bone_b", {Key(0, Vec3(0, 5, 0), 0)}, 0});
    return clip;
}

// Gives each test a file system over the scratch folder, an empty default clip and a model with
// the bones bone_a, bone_b and tail. Tests add their own clips with Clip and look at the bones
// through Node.
class AnimationTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        DataFileSystem::Options options;
        options.installFolder = scratch;
        files = std::make_unique<DataFileSystem>(options);
        AnimationClip empty;
        const std::vector<uint8_t> bytes = EncodeAnimation(empty);
        // The default clip has to exist before a test asks for a missing or damaged one, since the
        // loader falls back to it. Having no channels, it cannot move a bone by accident.
        scratchFolder->Write("data/default/default.qva", std::string(bytes.begin(), bytes.end()));
        // The backslash path is also the model's name. The refusal message prints it with forward
        // slashes, as data/test/animal.qvm.
        model = std::make_unique<Model>("data\\test\\animal.qvm");
        model->InitEmpty();
        auto root = std::make_unique<ModelNode>("root", model.get());
        // Spelt with capitals while the clips say "bone_a", so any binding to this node also shows
        // that bone names match without regard to case.
        auto a = std::make_unique<ModelNode>("Bone_A", model.get());
        // bone_b hangs below Bone_A, and tail below the root. Clips for the first two and a clip
        // for tail therefore drive separate sets of bones.
        a->AddChild(std::make_unique<ModelNode>("bone_b", model.get()));
        root->AddChild(std::move(a));
        root->AddChild(std::make_unique<ModelNode>("tail", model.get()));
        model->SetRoot(std::move(root));
    }
    void TearDown() override {
        // The model goes before the file system, and both go before the base class takes down what
        // its SetUp made.
        model.reset();
        files.reset();
        RenderTest::TearDown();
    }
    // A clip resource in the App's library made from the clip.
    Animation* Clip(const std::string& name, AnimationClip clip) {
        // The clip takes the full way through encoder, file and reader, so playback tests run on
        // what the reader produced and not on the struct passed in.
        const std::vector<uint8_t> bytes = EncodeAnimation(clip);
        scratchFolder->Write("data/test/" + name + ".qva", std::string(bytes.begin(), bytes.end()));
        // Use a new name for each clip within a test: asking for a known path gives back the same
        // resource, as the broken clip test checks, so rewriting a file under an old name may not
        // show.
        return GetAnimation("data\\test\\" + name + ".qva");
    }
    // The model owns the node; the pointer is good only until TearDown resets the model.
    ModelNode* Node(const char* name) { return model->FindNode(name); }

    // Declared before the model, so that the model is destroyed first even without the explicit
    // resets.
    std::unique_ptr<DataFileSystem> files;
    std::unique_ptr<Model> model;
};

TEST(AnimationFile, RoundTripsAndNormalisesRotations) {
    AnimationClip clip = TwoBoneClip();
    clip.channels[1].mirrored = 1;
    // A rotation of length 2. After the round trip w must be 2 / 2 = 1, which the check on channel
    // 1 below expects.
    clip.channels[1].keys[0].rotation = {0, 0, 0, 2};
    const std::vector<uint8_t> bytes = EncodeAnimation(clip);
    ASSERT_FALSE(bytes.empty());
    AnimationClip read;
    ASSERT_TRUE(DecodeAnimation(bytes, read, "round trip"));
    EXPECT_FLOAT_EQ(read.length, 2.0f);
    ASSERT_EQ(read.channels.size(), 2u);
    EXPECT_EQ(read.channels[0].boneName, "bone_a");
    EXPECT_EQ(read.channels[1].mirrored, 1);
    ASSERT_EQ(read.channels[0].keys.size(), 2u);
    EXPECT_FLOAT_EQ(read.channels[0].keys[1].time, 1.0f);
    EXPECT_FLOAT_EQ(read.channels[0].keys[1].position.x, 10.0f);
    // A quarter turn about y has y = sin(45 degrees) = sqrt(0.5), as a quaternion holds the half
    // angle.
    EXPECT_NEAR(read.channels[0].keys[1].rotation.y, std::sqrt(0.5f), 1e-6);
    EXPECT_FLOAT_EQ(read.channels[1].keys[0].rotation.w, 1.0f);
    // Sizes are compared and not bytes, because normalising the rotation may change its bytes but
    // not the layout.
    EXPECT_EQ(EncodeAnimation(read).size(), bytes.size());
}

TEST(AnimationFile, RefusesWhatIsDamaged) {
    const std::vector<uint8_t> good = EncodeAnimation(TwoBoneClip());
    // The file is the header, then a channel block followed directly by its keys, then the next
    // channel. These offsets reach bone_a and its two keys, and the patches below depend on that
    // order.
    const size_t channel0 = sizeof(AnimationFileHeader);
    const size_t key0 = channel0 + sizeof(AnimationChannelBlock);
    const size_t key1 = key0 + sizeof(AnimationKeyBlock);
    // The bytes come in by value, so every case damages its own copy and the good file stays whole
    // for the next one.
    auto patchU32 = [](std::vector<uint8_t> bytes, size_t at, uint32_t value) {
        std::memcpy(bytes.data() + at, &value, 4);
        return bytes;
    };
    auto patchF = [](std::vector<uint8_t> bytes, size_t at, float value) {
        std::memcpy(bytes.data() + at, &value, 4);
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Ten bytes end inside the header, whose channel count alone begins at byte 12.
    std::vector<uint8_t> shortHeader(good.begin(), good.begin() + 10);
    // Cuts the last four bytes of the last key, so all the counts are right but the data runs out.
    std::vector<uint8_t> truncated(good.begin(), good.end() - 4);
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0);
    std::vector<uint8_t> unterminated = good;
    // Fills all 64 bytes of the name field and leaves no room for a terminating zero. The flag
    // right after it at 64 is untouched, so the name alone is at fault.
    std::memset(unterminated.data() + channel0, 'x', 64);
    // Each entry breaks one rule. The file has two channels, so a count of 3 asks for one that is
    // not there. Rising means strictly: the second key moved to 0 equals the first. The first
    // rotation is (0, 0, 0, 1), so clearing x at key0 + 16 and w at key0 + 28 leaves four zeros,
    // which cannot be normalised.
    const Case cases[] = {
        {"empty", {}},
        {"short header", shortHeader},
        {"magic", patchU32(good, 0, 0x12345678)},
        {"version", patchU32(good, 4, 2)},
        {"negative length", patchF(good, 8, -1.0f)},
        {"length not a number", patchF(good, 8, std::nanf(""))},
        {"too many channels", patchU32(good, 12, 3)},
        {"absurd channel count", patchU32(good, 12, 0xFFFFFFFF)},
        {"empty bone name", patchU32(good, channel0, 0)},
        {"unterminated bone name", unterminated},
        {"mirrored flag", patchU32(good, channel0 + 64, 2)},
        {"no keys", patchU32(good, channel0 + 68, 0)},
        {"too many keys", patchU32(good, channel0 + 68, 1000)},
        {"first key not at 0", patchF(good, key0, 0.5f)},
        {"keys not rising", patchF(good, key1, 0.0f)},
        {"position not a number", patchF(good, key0 + 4, INFINITY)},
        {"zero rotation", patchF(patchF(good, key0 + 16, 0), key0 + 28, 0)},
        {"truncated", truncated},
        {"trailing bytes", trailing},
    };
    AnimationClip read;
    // Fills the clip with two channels, so the first refusal below has something to clear. The
    // later ones show that nothing half read is left behind.
    ASSERT_TRUE(DecodeAnimation(good, read, "good"));
    for (const Case& c : cases) {
        EXPECT_FALSE(DecodeAnimation(c.bytes, read, c.what)) << c.what;
        EXPECT_TRUE(read.channels.empty()) << c.what;
    }
}

TEST(AnimationMath, QuaternionsMatchTheMatrixRotationsAndSlerpTakesTheShortArc) {
    // Covers both signs and an angle close to half a turn, where a wrong sign or a swapped axis
    // shows clearly.
    for (float angle : {0.3f, -1.2f, 2.9f}) {
        EXPECT_TRUE(
            Quaternion::FromAxisAngle(Vec3(0, 1, 0), angle).ToMatrix().NearlyEqual(Matrix::RotationY(angle), 1e-5f));
        EXPECT_TRUE(
            Quaternion::FromAxisAngle(Vec3(1, 0, 0), angle).ToMatrix().NearlyEqual(Matrix::RotationX(angle), 1e-5f));
    }
    const Quaternion a = Quaternion::FromAxisAngle(Vec3(0, 1, 0), 0.0f);
    const Quaternion b = Quaternion::FromAxisAngle(Vec3(0, 1, 0), 1.0f);
    EXPECT_TRUE(Slerp(a, b, 0.5f).ToMatrix().NearlyEqual(Matrix::RotationY(0.5f), 1e-5f));
    // The same rotation written with its sign flipped: halfway is still halfway along the short arc.
    const Quaternion negated{-b.x, -b.y, -b.z, -b.w};
    // The dot product of the two is about -0.88, so a slerp that does not flip one end would
    // travel the long way round.
    EXPECT_TRUE(Slerp(a, negated, 0.5f).ToMatrix().NearlyEqual(Matrix::RotationY(0.5f), 1e-5f));
    // With equal ends the angle between them is 0, and the plain slerp formula would divide by
    // sin(0). The result must still be the identity.
    EXPECT_TRUE(Slerp(a, a, 0.7f).ToMatrix().NearlyEqual(Matrix(), 1e-6f));
}

TEST_F(AnimationTest, AnUnreadableClipIsLoggedAndTheEmptyDefaultPlaysNothing) {
    scratchFolder->Write("data/test/broken.qva", "not a clip");
    Animation* broken = GetAnimation("data\\test\\broken.qva");
    ASSERT_NE(broken, nullptr);
    // A damaged file still yields a resource and not null. It carries the default's contents, and
    // this flag is how a caller tells the difference.
    EXPECT_FALSE(broken->IsFromOwnFile());
    EXPECT_TRUE(broken->GetChannels().empty());
    // The wording is "not found" even though the file exists and was only unreadable.
    EXPECT_TRUE(LogHas("Animation data/test/broken.qva not found, loading default"));
    Animation* missing = GetAnimation("data\\test\\missing.qva");
    EXPECT_TRUE(missing->GetChannels().empty());
    // Paths are matched without regard to case, so the same object comes back.
    EXPECT_EQ(GetAnimation("DATA\\TEST\\BROKEN.QVA"), broken);

    AnimationPlayer player(model.get());
    player.Play(broken, true, 0.0f);
    // A clip without channels leaves the player empty, so Update reports false and the time left
    // is 0, as if Play had not been called.
    EXPECT_EQ(player.GetCurrent(), nullptr);
    EXPECT_FALSE(player.Update());
    EXPECT_EQ(player.GetTimeLeft(), 0.0f);
}

TEST_F(AnimationTest, TracksInterpolateLoopAndHoldTheirLastKey) {
    Animation* clip = Clip("walk", TwoBoneClip(2.0f));
    ASSERT_TRUE(clip->IsFromOwnFile());
    // Both tracks start at the same moment, so each frame below moves them equally and only the
    // loop flag tells them apart.
    AnimationTrack once(model.get(), clip, false);
    AnimationTrack loop(model.get(), clip, true);
    ASSERT_EQ(once.GetBindings().size(), 2u);
    // Bindings stand in the order of the clip's channels, each resolved to the model's node when
    // the track is made.
    EXPECT_EQ(once.GetBindings()[0].node, Node("bone_a"));
    // A loop has no end; it reports this large fixed value as its time left.
    EXPECT_EQ(loop.GetTimeLeft(), 9999999.0f);
    EXPECT_FLOAT_EQ(once.GetTimeLeft(), 2.0f);

    RunFixedFrame(0.5f);
    EXPECT_TRUE(once.Advance());
    EXPECT_NEAR(once.GetBindings()[0].position.x, 5.0f, 1e-4);
    // A slerp with weight 1 gives its second argument, so this compares the track's own rotation
    // with half of the quarter turn.
    EXPECT_TRUE(Slerp(Quaternion(), once.GetBindings()[0].rotation, 1.0f)
                    .ToMatrix()
                    .NearlyEqual(Matrix::RotationY(0.7853982f), 1e-5f));
    EXPECT_FLOAT_EQ(once.GetTimeLeft(), 1.5f);
    // At 2.5 s the clip of 2 s has ended and holds its last key; the loop is at 0.5 s again.
    RunFixedFrame(2.0f);
    // One call covers the whole 2 s step, past both the last key and the end. False tells that the
    // track is over, yet the pose is still written, as the next check shows.
    EXPECT_FALSE(once.Advance());
    EXPECT_NEAR(once.GetBindings()[0].position.x, 10.0f, 1e-4);
    EXPECT_EQ(once.GetTimeLeft(), 0.0f);
    // The loop wraps 2.5 s to 2.5 - 2 = 0.5 s, the same pose as in the first step.
    EXPECT_TRUE(loop.Advance());
    EXPECT_NEAR(loop.GetBindings()[0].position.x, 5.0f, 1e-4);
    // The cursor rests on the index of the last key and does not run past it.
    EXPECT_EQ(once.GetBindings()[0].keyCursor, 1);
}

TEST_F(AnimationTest, ThePlayerFadesReplacesAndRefuses) {
    Animation* walk = Clip("walk", TwoBoneClip(2.0f));
    AnimationClip turned = TwoBoneClip(1.0f);
    // Replaces only bone_a's keys. The clip still names the same two bones as walk, which is what
    // lets the player fade between them.
    turned.channels[0].keys = {Key(0, Vec3(0, 0, 20), 0)};
    Animation* stand = Clip("stand", turned);
    AnimationClip oneBone;
    oneBone.length = 1.0f;
    // Drives only tail, so it shares no bone with walk or stand.
    oneBone.channels.push_back({"tail", {Key(0, Vec3(1, 2, 3), 0)}, 0});
    Animation* wag = Clip("wag", oneBone);
    AnimationClip foreign = oneBone;
    foreign.channels[0].boneName = "wing";
    Animation* fly = Clip("fly", foreign);

    AnimationPlayer player(model.get());
    player.Play(walk, false, 0.5f);
    ASSERT_NE(player.GetCurrent(), nullptr);
    // The fade of 0.5 s is ignored: with no current clip there is nothing to fade from.
    EXPECT_EQ(player.GetNext(), nullptr);
    // The first clip poses the model at once.
    EXPECT_TRUE(Node("bone_b")->GetMatrix().NearlyEqual(Matrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 5, 0, 1), 1e-5f));
    EXPECT_TRUE(player.IsPlaying("data\\test\\WALK.qva"));
    EXPECT_FALSE(player.IsPlaying("data\\test\\stand.qva"));

    // With 0.2 s of the clip left, a fade of 0.5 s lasts 0.2 s.
    RunFixedFrame(1.8f);
    // The fade is cut to the time the old clip has left: the smaller of 0.5 and 2.0 - 1.8 = 0.2.
    player.Play(stand, true, 0.5f);
    ASSERT_NE(player.GetNext(), nullptr);
    EXPECT_NEAR(player.GetFadeDuration(), 0.2f, 1e-4);
    EXPECT_TRUE(player.IsPlaying("data\\test\\stand.qva"));
    // During a fade the time left is that of the clip coming in, here a loop.
    EXPECT_EQ(player.GetTimeLeft(), 9999999.0f);
    RunFixedFrame(0.1f);
    // 0.1 s into a fade of 0.2 s gives a weight of 0.5. Walk holds x 10 at 1.9 s, so bone_a stands
    // at x 5 and z 10.
    EXPECT_TRUE(player.Update());
    // Halfway through the fade bone_a is halfway from x 10 to z 20.
    const Vec3 halfway = Node("bone_a")->GetMatrix().GetTranslation();
    EXPECT_NEAR(halfway.x, 5.0f, 0.05);
    EXPECT_NEAR(halfway.z, 10.0f, 0.05);
    RunFixedFrame(0.2f);
    // Now 0.3 s have passed, more than the fade, so this update makes the incoming clip the
    // current one.
    EXPECT_TRUE(player.Update());
    EXPECT_EQ(player.GetNext(), nullptr);
    EXPECT_TRUE(player.IsPlaying("data\\test\\stand.qva"));
    EXPECT_FALSE(player.IsPlaying("data\\test\\walk.qva"));

    // A clip that names a bone the model lacks is refused with one log line and changes nothing.
    AnimationTrack* before = player.GetCurrent();
    player.Play(fly, true, 0.5f);
    // The same track object must still be there; a refused clip may not even restart the one that
    // plays.
    EXPECT_EQ(player.GetCurrent(), before);
    EXPECT_EQ(player.GetNext(), nullptr);
    const std::string error = "Error: Animation data/test/fly.qva is not compatible with model data/test/animal.qvm";
    const std::string log = Log();
    EXPECT_NE(log.find(error), std::string::npos) << log;

    // A clip of another skeleton replaces without fading; a fade of 0 replaces at once.
    player.Play(wag, false, 0.5f);
    EXPECT_EQ(player.GetNext(), nullptr);
    EXPECT_TRUE(player.IsPlaying("data\\test\\wag.qva"));
    // Walk and wag drive different bones, so the 0.5 s is dropped in this direction too.
    player.Play(walk, true, 0.5f);
    EXPECT_TRUE(player.IsPlaying("data\\test\\walk.qva"));
    EXPECT_FALSE(player.IsPlaying("data\\test\\wag.qva"));
    player.Play(stand, true, 0.0f);
    EXPECT_EQ(player.GetNext(), nullptr);
    EXPECT_TRUE(player.IsPlaying("data\\test\\stand.qva"));

    // A clip that ends with nothing fading in leaves the player empty.
    player.Play(walk, false, 0.0f);
    RunFixedFrame(2.5f);
    // The clip of 2 s is over after 2.5 s, and this update both reports the end and lets go of the
    // track.
    EXPECT_FALSE(player.Update());
    EXPECT_EQ(player.GetCurrent(), nullptr);
    player.Play(walk, true, 0.0f);
    player.Stop();
    EXPECT_EQ(player.GetCurrent(), nullptr);
    EXPECT_EQ(player.GetFadeDuration(), 0.0f);
}

TEST_F(AnimationTest, AFadeIntoAnEndedClipTakesTheNextPoseWholeWithoutNaN) {
    // The current clip has no time left, so the fade's length is 0: the blend weight is 1, not 0 / 0.
    Animation* walk = Clip("walk", TwoBoneClip(2.0f));
    AnimationClip turned = TwoBoneClip(1.0f);
    turned.channels[0].keys = {Key(0, Vec3(0, 0, 20), 0)};
    Animation* stand = Clip("stand", turned);
    AnimationPlayer player(model.get());
    player.Play(walk, false, 0.0f);
    // No Update runs after this step, so the ended walk is still current when stand arrives. An
    // Update here would empty the player and stand would start without a fade.
    RunFixedFrame(3.0f);
    player.Play(stand, true, 0.5f);
    ASSERT_NE(player.GetNext(), nullptr);
    EXPECT_EQ(player.GetFadeDuration(), 0.0f);
    // Called directly, because an Update would finish the empty fade before its blended pose could
    // be looked at.
    player.ApplyPose();
    const Vec3 at = Node("bone_a")->GetMatrix().GetTranslation();
    EXPECT_FALSE(std::isnan(at.x) || std::isnan(at.z));
    EXPECT_NEAR(at.z, 20.0f, 1e-4);
    EXPECT_TRUE(player.Update());
    EXPECT_TRUE(player.IsPlaying("data\\test\\stand.qva"));
    EXPECT_EQ(player.GetNext(), nullptr);
}

TEST_F(AnimationTest, AMirroredChannelTurnsItsBoneInsideOut) {
    AnimationClip clip = TwoBoneClip();
    clip.channels[1].mirrored = 1;
    AnimationPlayer player(model.get());
    player.Play(Clip("mirror", clip), true, 0.0f);
    // The determinant of the upper 3x3 part is positive for a pure rotation and turns negative
    // when one axis is flipped, whatever the angle.
    auto determinant = [](const Matrix& m) {
        return m._11 * (m._22 * m._33 - m._23 * m._32) - m._12 * (m._21 * m._33 - m._23 * m._31) +
               m._13 * (m._21 * m._32 - m._22 * m._31);
    };
    EXPECT_LT(determinant(Node("bone_b")->GetMatrix()), 0.0f);
    EXPECT_GT(determinant(Node("bone_a")->GetMatrix()), 0.0f);
}

// ---- User part overrides ----

TEST_F(AnimationTest, PartOverridesBuildApplyAndRebuildForAnotherModel) {
    Model painted("data\\test\\bench.qvm");
    painted.InitEmpty();
    auto root = std::make_unique<ModelNode>("root", &painted);
    auto seat = std::make_unique<ModelNode>("USER_seat", &painted);
    std::vector<MeshVertex> vertices = {{0, 0, 0, 0, 1, 0, 0, 0}, {0, 0, 1, 0, 1, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 1, 0}};
    std::vector<uint16_t> indices = {0, 1, 2};
    seat->AddMesh(std::make_unique<Mesh>(vertices.data(), indices.data(), 0, 3, 3,
                                         Material(Color::FromArgb(0xFF204060), nullptr, 0, true), false));
    root->AddChild(std::move(seat));
    // Has the prefix but no mesh, so there is no material to read and the list must hold one
    // entry, not two.
    root->AddChild(std::make_unique<ModelNode>("user_empty", &painted));
    painted.SetRoot(std::move(root));

    UserPartOverrides overrides;
    overrides.Build(&painted);
    ASSERT_EQ(overrides.entries.size(), 1u);
    EXPECT_EQ(overrides.entries[0].partName, "USER_seat");
    EXPECT_EQ(overrides.entries[0].mode, UserPartOverride::SolidColor);
    EXPECT_EQ(overrides.entries[0].color, 0xFF204060u);
    // Refers to the material inside the model's mesh, so each check below sees what Apply wrote.
    // The lookup finds USER_seat by its name in small letters.
    Material& material = painted.FindNode("user_seat")->GetMeshes()[0]->material;

    // Without neutral defaults only what is set changes; with them a part without a choice turns grey.
    overrides.entries[0] = {"USER_seat", UserPartOverride::NoChoice, 0, ""};
    overrides.Apply(&painted, false);
    EXPECT_EQ(material.color.ToArgb(), 0xFF204060u);
    overrides.Apply(&painted, true);
    EXPECT_EQ(material.color.ToArgb(), UserPartOverrides::NeutralGrey);
    EXPECT_EQ(material.solid, 1);
    overrides.entries[0] = {"USER_seat", UserPartOverride::SolidColor, 0xFF00FF00, ""};
    overrides.Apply(&painted, false);
    EXPECT_EQ(material.color.ToArgb(), 0xFF00FF00u);

    // A list of another model is built again and applies nothing.
    overrides.entries[0].color = 0xFFFF0000;
    overrides.Apply(model.get(), false);
    EXPECT_EQ(overrides.modelName, model->GetName());
    // The other model has no user parts, so the rebuilt list is empty.
    EXPECT_TRUE(overrides.entries.empty());
    EXPECT_EQ(material.color.ToArgb(), 0xFF00FF00u);
}

TEST(UserPartOverrideHash, SumsShiftedTermsInUnsignedArithmetic) {
    UserPartOverrides empty;
    EXPECT_EQ(empty.Hash(), 0u);
    struct Case {
        UserPartOverride entry;
        uint32_t hash;
    };
    // The name is summed first, then the last string, then mode + 1, then the colour, with the
    // shift rising by one each time. In the third case the name takes shift 0, "t" 1, the mode 2
    // and the colour 3.
    const Case cases[] = {
        // 'a' + 16 = 113; mode 0 + 1 shifted by 1; colour shifted by 2.
        {{"a", 0, 1, ""}, 113u + (1u << 1) + (1u << 2)},
        // Bytes of 0x90 and above are negative as signed bytes: -112 + 16 = -96, wrapped, then shifted.
        {{"\x90\x90", -1, 0, ""}, uint32_t(-96) + (uint32_t(-96) << 1)},
        {{"\xFF", -1, 0xFFFFFFFF, "t"}, uint32_t(15) + (uint32_t('t' + 16) << 1) + (0xFFFFFFFFu << 3)},
    };
    for (const Case& c : cases) {
        UserPartOverrides overrides;
        overrides.entries.push_back(c.entry);
        EXPECT_EQ(overrides.Hash(), c.hash) << c.entry.partName;
    }
    // The shift runs 0 to 15 and starts again, across entries.
    UserPartOverrides many;
    // Fifteen letters use shifts 0 to 14 and the mode takes 15, so the colour is back at 0 and the
    // next entry's "b" is shifted by 1.
    many.entries.push_back({"abcdefghijklmno", -1, 0, ""});
    many.entries.push_back({"b", -1, 0, ""});
    uint32_t expected = 0;
    for (int k = 0; k < 15; ++k) {
        expected += uint32_t('a' + k + 16) << k;
    }
    expected += 0u << 15; // mode -1 + 1
    expected += 0u << 0;  // colour, the shift back at 0
    expected += uint32_t('b' + 16) << 1;
    EXPECT_EQ(many.Hash(), expected);
    // Any change of a character, the mode or the colour changes it.
    UserPartOverrides changed = many;
    // The second entry's mode has shift 2, so going from -1 to 1 adds 2 << 2 = 8.
    changed.entries[1].mode = 1;
    EXPECT_NE(changed.Hash(), many.Hash());
    changed = many;
    // The colour follows at shift 3 and adds 2 << 3 = 16.
    changed.entries[1].color = 2;
    EXPECT_NE(changed.Hash(), many.Hash());
    changed = many;
    // Going from "d" to "X" is 12 less at shift 3, which lowers the sum by 96.
    changed.entries[0].partName[3] = 'X';
    EXPECT_NE(changed.Hash(), many.Hash());
}

} // namespace
