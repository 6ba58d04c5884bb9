// Skeletal animation of the walkthrough's animals. An Animation is a clip read from a ".qva" file: its
// length and, per bone of the model it was made for, keys of time, position and rotation. A track binds a
// clip to the bones of one model by name and evaluates the pose at a time; a player plays one track and
// can cross-fade from it to the next. Everything runs on the App's game time, so playback follows the
// program's clock and pauses with it.
//
// A ".qva" file is our own block layout: the header, then per channel its block and its keys. The
// reader checks every count against the bytes that remain, requires each channel's keys to rise from 0
// and normalises the rotations; an unreadable clip is logged and the default clip (which has no
// channels, so playing it changes nothing) stands in.
#pragma once

#include "core/Resource.h"
#include "geometry/Matrix.h"
#include "geometry/Vector.h"
#include "render/Forward.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// A rotation as a unit quaternion (x, y, z, w); applied to row vectors like the program's matrices.
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    // The rotation by the angle (radians) about the unit axis.
    static Quaternion FromAxisAngle(const Vec3& axis, float angle);
    // The same rotation scaled to length 1; false for a zero or non-finite quaternion.
    bool Normalize();
    // The rotation matrix (no translation).
    Matrix ToMatrix() const;
};

// Spherical interpolation from a to b by t, along the shorter arc.
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);

struct AnimationKeyframe {
    float time = 0.0f;
    Vec3 position;
    Quaternion rotation;
};

struct AnimationChannel {
    // The model node it moves.
    std::string boneName;
    // Rising times, the first at 0.
    std::vector<AnimationKeyframe> keys;
    uint8_t mirrored = 0;
};

// The contents of a clip, apart from the resource that holds it.
struct AnimationClip {
    float length = 0.0f;
    std::vector<AnimationChannel> channels;
};

// The blocks of ".qva" files. Strings are zero-terminated and zero-filled.
struct AnimationFileHeader {
    static constexpr uint32_t Magic = 0x31415651; // "QVA1"
    static constexpr uint32_t CurrentVersion = 1;
    uint32_t magic;
    uint32_t version;
    float length;
    uint32_t channelCount;
};
static_assert(sizeof(AnimationFileHeader) == 16);

struct AnimationChannelBlock {
    char boneName[64];
    uint32_t mirrored;
    uint32_t keyCount;
};
static_assert(sizeof(AnimationChannelBlock) == 72);

struct AnimationKeyBlock {
    float time;
    float position[3];
    float rotation[4];
};
static_assert(sizeof(AnimationKeyBlock) == 32);

// Reads a whole ".qva" file; false with a logged reason for anything damaged or out of range.
bool DecodeAnimation(std::span<const uint8_t> bytes, AnimationClip& out, const char* name);
// The file of a clip; empty when it cannot be written (a bone name too long, too many keys).
std::vector<uint8_t> EncodeAnimation(const AnimationClip& clip);

class Animation : public Resource {
public:
    static constexpr const char* DefaultFile = ".\\data\\default\\default.qva";

    explicit Animation(const std::string& fileName);

    // Reads the file through the data file system; an unreadable file is logged and the default clip
    // stands in. A missing default ends the program.
    void Load() override;
    void Unload() override;

    float GetLength() const { return length; }
    const std::vector<AnimationChannel>& GetChannels() const { return channels; }
    bool IsFromOwnFile() const { return fromOwnFile; }

private:
    bool ReadFile(const std::string& path);

    float length = 0.0f;
    std::vector<AnimationChannel> channels;
    bool fromOwnFile = false;
};

// The clip of that file from the App's animation library, loaded on first use; null only while the
// libraries do not exist.
Animation* GetAnimation(const std::string& path);

// The evaluated pose of one channel and the node it drives.
struct ChannelBinding {
    ModelNode* node = nullptr;
    int32_t keyCursor = 0;
    Quaternion rotation;
    Vec3 position;
    uint8_t mirrored = 0;
};

// One clip bound to the bones of one model, started at the game time it was made.
class AnimationTrack {
public:
    AnimationTrack(Model* model, Animation* animation, bool loop);
    virtual ~AnimationTrack();
    AnimationTrack(const AnimationTrack&) = delete;
    AnimationTrack& operator=(const AnimationTrack&) = delete;

    // Finds the node of every channel; one missing name logs "Error: Animation %s is not compatible with
    // model %s", leaves the track without bindings and gives false.
    bool Bind(Model* model);
    // The pose of channel i at time t (seconds into the clip) into its binding.
    void EvaluateChannel(size_t i, float t);
    // Evaluates every channel at the current time; true while it plays on (always for a loop).
    bool Advance();
    // Seconds to the end; 9999999 for a loop.
    float GetTimeLeft() const;

    Animation* GetAnimation() const { return animation.Get(); }
    const std::vector<ChannelBinding>& GetBindings() const { return bindings; }
    float GetStartTime() const { return startTime; }
    float GetLength() const { return length; }
    bool IsLooping() const { return loop; }

private:
    ResourceRef<Animation> animation;
    std::vector<ChannelBinding> bindings;
    float startTime = 0.0f;
    float length = 0.0f;
    bool loop = false;
};

// What an animal plays on its model: empty, playing one track, or fading from it to the next.
class AnimationPlayer {
public:
    explicit AnimationPlayer(Model* model);
    ~AnimationPlayer();
    AnimationPlayer(const AnimationPlayer&) = delete;
    AnimationPlayer& operator=(const AnimationPlayer&) = delete;

    // Starts the clip, fading over fadeTime seconds from what plays; a fade of 0 (or between clips of
    // different skeletons) replaces at once. A clip that does not fit the model changes nothing.
    void Play(Animation* animation, bool loop, float fadeTime);
    // Advances the tracks and poses the model, once per frame; whether a track still plays.
    bool Update();
    // Gives the bones of the model the pose of the tracks, blended while a fade runs.
    void ApplyPose();
    void Stop();
    // Seconds left of the track fading in, else of the current one; 0 without tracks.
    float GetTimeLeft() const;
    // Whether a track plays a clip of that name (without regard to case).
    bool IsPlaying(const std::string& name) const;

    Model* GetModel() const { return model; }
    AnimationTrack* GetCurrent() const { return current.get(); }
    AnimationTrack* GetNext() const { return next.get(); }
    float GetFadeStart() const { return fadeStart; }
    float GetFadeDuration() const { return fadeDuration; }

private:
    Model* model;
    std::unique_ptr<AnimationTrack> current;
    std::unique_ptr<AnimationTrack> next;
    float fadeStart = 0.0f;
    float fadeDuration = 0.0f;
};
