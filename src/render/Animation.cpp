// Skeletal animation: quaternions, the ".qva" reader and writer, the clip resource and its library, and
// the tracks and the player that pose a model's bones.
#include "render/Animation.h"

#include "core/App.h"
#include "core/DataFileSystem.h"
#include "core/ResourceLibrary.h"
#include "render/Model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

// ---- Quaternions ----

Quaternion Quaternion::FromAxisAngle(const Vec3& axis, float angle) {
    // A rotation by an angle uses half of it in the quaternion: a half turn about z gives sin 90°
    // = 1 and cos 90° = 0, so (0, 0, 1, 0). The result has length 1 only if the axis does.
    const float s = std::sin(angle * 0.5f);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)};
}

bool Quaternion::Normalize() {
    const float lengthSquared = x * x + y * y + z * z + w * w;
    // Catches a NaN or infinite component, components so large that the sum overflows, and lengths
    // under about 1e-6. The components are left as they were.
    if (!std::isfinite(lengthSquared) || lengthSquared < 1e-12f) {
        return false;
    }
    const float inverse = 1.0f / std::sqrt(lengthSquared);
    x *= inverse;
    y *= inverse;
    z *= inverse;
    w *= inverse;
    return true;
}

// Expects length 1, since nothing here divides by the length. The signs suit row vectors: a
// quarter turn about z has z = w = 0.7071, which gives _11 = 0, _12 = 1 and _21 = -1, so (1, 0, 0)
// turns to (0, 1, 0).
Matrix Quaternion::ToMatrix() const {
    Matrix m;
    m._11 = 1.0f - 2.0f * (y * y + z * z);
    m._12 = 2.0f * (x * y + z * w);
    m._13 = 2.0f * (x * z - y * w);
    m._21 = 2.0f * (x * y - z * w);
    m._22 = 1.0f - 2.0f * (x * x + z * z);
    m._23 = 2.0f * (y * z + x * w);
    m._31 = 2.0f * (x * z + y * w);
    m._32 = 2.0f * (y * z - x * w);
    m._33 = 1.0f - 2.0f * (x * x + y * y);
    return m;
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    float cosine = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    float sign = 1.0f;
    // A quaternion and its negative are the same rotation. A negative dot product means b lies on
    // the far side, so its weight changes sign and the blend takes the shorter arc.
    if (cosine < 0.0f) {
        cosine = -cosine;
        sign = -1.0f;
    }
    // These straight weights stand when the two are nearly equal. The result is not normalised
    // again, but at a cosine of 0.99999 the halfway blend is still about 0.9999975 long.
    float wa = 1.0f - t;
    float wb = t;
    // Nearly the same rotation: the straight blend is as good and has no division by a tiny sine.
    if (1.0f - cosine > 1e-5f) {
        const float angle = std::acos(std::min(cosine, 1.0f));
        const float sine = std::sin(angle);
        // Weights by sines keep the result at length 1: for 60° between the quaternions and t =
        // 0.5 both are sin 30° / sin 60° = 0.577, where straight weights of 0.5 would come out too
        // short.
        wa = std::sin((1.0f - t) * angle) / sine;
        wb = std::sin(t * angle) / sine;
    }
    wb *= sign;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

// ---- The file ----

namespace {

// Gives false so that the decoder can log and leave in one statement.
bool Refuse(const char* name, const char* reason) {
    App::Get().Log("DecodeAnimation: %s: %s", name != nullptr ? name : "", reason);
    return false;
}

bool Finite(std::initializer_list<float> values) {
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// Skeletons name their bones in 8 bits; a clip never needs more.
constexpr uint32_t MaxChannels = 255;

} // namespace

// Reads the blocks in file order into a local clip. The output is emptied first and filled only at
// the very end, so a refused file leaves an empty clip, never half of one.
bool DecodeAnimation(std::span<const uint8_t> bytes, AnimationClip& out, const char* name) {
    out = {};
    size_t at = 0;
    auto take = [&](void* into, size_t count) {
        // Compares with the bytes that remain rather than adding the count to the position: the
        // position never passes the size, so the subtraction cannot wrap.
        if (bytes.size() - at < count) {
            return false;
        }
        std::memcpy(into, bytes.data() + at, count);
        at += count;
        return true;
    };
    AnimationFileHeader header;
    if (!take(&header, sizeof header)) {
        return Refuse(name, "the file is shorter than its header");
    }
    if (header.magic != AnimationFileHeader::Magic) {
        return Refuse(name, "not an animation file");
    }
    if (header.version != AnimationFileHeader::CurrentVersion) {
        return Refuse(name, "an unknown version");
    }
    if (!Finite({header.length}) || header.length < 0.0f) {
        return Refuse(name, "the length is not a time");
    }
    // Runs before the resize, so a damaged count cannot ask for a huge allocation. Each channel
    // needs at least one key, thus 72 + 32 = 104 bytes: 3 channels need 312 bytes after the
    // header. The product is taken in 64 bits so that it cannot overflow.
    if (header.channelCount > MaxChannels ||
        uint64_t(header.channelCount) * (sizeof(AnimationChannelBlock) + sizeof(AnimationKeyBlock)) >
            bytes.size() - at) {
        return Refuse(name, "more channels than the file holds");
    }
    AnimationClip clip;
    clip.length = header.length;
    clip.channels.resize(header.channelCount);
    for (AnimationChannel& channel : clip.channels) {
        AnimationChannelBlock block;
        if (!take(&block, sizeof block)) {
            return Refuse(name, "a channel runs past the end");
        }
        // The terminator must lie within the 64 bytes, because the name is later assigned as a C
        // string and would otherwise be read past the block.
        const void* end = std::memchr(block.boneName, 0, sizeof block.boneName);
        if (end == nullptr || block.boneName[0] == 0) {
            return Refuse(name, "a bone name is empty or not terminated");
        }
        if (block.mirrored > 1) {
            return Refuse(name, "a mirrored flag is neither 0 nor 1");
        }
        // At least one key is required because Bind takes the first key of each channel without a
        // check.
        if (block.keyCount == 0 || uint64_t(block.keyCount) * sizeof(AnimationKeyBlock) > bytes.size() - at) {
            return Refuse(name, "a channel has no keys or more than the file holds");
        }
        channel.boneName = block.boneName;
        channel.mirrored = uint8_t(block.mirrored);
        channel.keys.resize(block.keyCount);
        for (size_t k = 0; k < channel.keys.size(); ++k) {
            AnimationKeyBlock key;
            // The result needs no test: the key count was checked against the remaining bytes
            // above.
            take(&key, sizeof key);
            AnimationKeyframe& frame = channel.keys[k];
            if (!Finite({key.time, key.position[0], key.position[1], key.position[2]})) {
                return Refuse(name, "a key is not a number");
            }
            // Times must rise strictly, so 0, 0.5, 0.5 is refused. EvaluateChannel divides by the
            // distance between neighbouring keys, which must not be zero.
            if (k == 0 ? key.time != 0.0f : !(key.time > channel.keys[k - 1].time)) {
                return Refuse(name, "the keys of a channel do not rise from 0");
            }
            frame.time = key.time;
            frame.position = Vec3(key.position[0], key.position[1], key.position[2]);
            frame.rotation = {key.rotation[0], key.rotation[1], key.rotation[2], key.rotation[3]};
            // Non-finite rotation values are refused here, which is why the check of the key's
            // numbers above leaves them out.
            if (!frame.rotation.Normalize()) {
                return Refuse(name, "a rotation is not a rotation");
            }
        }
    }
    if (at != bytes.size()) {
        return Refuse(name, "bytes follow the last channel");
    }
    out = std::move(clip);
    return true;
}

// Writes the same blocks that DecodeAnimation reads, copied as they lie in memory. The channel
// limit is the decoder's too.
std::vector<uint8_t> EncodeAnimation(const AnimationClip& clip) {
    std::vector<uint8_t> out;
    auto put = [&](const void* from, size_t count) {
        const auto* bytes = static_cast<const uint8_t*>(from);
        out.insert(out.end(), bytes, bytes + count);
    };
    if (clip.channels.size() > MaxChannels) {
        return {};
    }
    AnimationFileHeader header{AnimationFileHeader::Magic, AnimationFileHeader::CurrentVersion, clip.length,
                               uint32_t(clip.channels.size())};
    put(&header, sizeof header);
    for (const AnimationChannel& channel : clip.channels) {
        // Zeroing the block supplies the name's terminator and fill, as only the characters
        // themselves are copied. A name may thus have at most 63 characters.
        AnimationChannelBlock block{};
        if (channel.boneName.empty() || channel.boneName.size() >= sizeof block.boneName) {
            return {};
        }
        std::memcpy(block.boneName, channel.boneName.data(), channel.boneName.size());
        block.mirrored = channel.mirrored != 0 ? 1 : 0;
        block.keyCount = uint32_t(channel.keys.size());
        put(&block, sizeof block);
        for (const AnimationKeyframe& frame : channel.keys) {
            const AnimationKeyBlock key{frame.time,
                                        {frame.position.x, frame.position.y, frame.position.z},
                                        {frame.rotation.x, frame.rotation.y, frame.rotation.z, frame.rotation.w}};
            put(&key, sizeof key);
        }
    }
    return out;
}

// ---- The resource and its library ----

Animation::Animation(const std::string& fileName) : Resource(fileName) {}

bool Animation::ReadFile(const std::string& path) {
    DataFileSystem* files = DataFileSystem::Current();
    ScopedDataStream stream = files != nullptr ? files->Open(path, true) : nullptr;
    if (stream == nullptr) {
        return false;
    }
    std::vector<uint8_t> bytes(stream->Size());
    // An empty file skips the read and is then refused by the decoder as shorter than its header.
    if (!bytes.empty() && stream->Read(bytes.data(), uint32_t(bytes.size())) != bytes.size()) {
        return false;
    }
    AnimationClip clip;
    if (!DecodeAnimation(bytes, clip, path.c_str())) {
        return false;
    }
    // The members change only once the whole file has been decoded, so a failed read leaves them
    // alone and Load can try the default next.
    length = clip.length;
    channels = std::move(clip.channels);
    return true;
}

void Animation::Load() {
    fromOwnFile = ReadFile(GetName());
    // A file that is damaged or cannot be read ends up here as well as a missing one. The resource
    // keeps its own name while holding the default's contents.
    if (!fromOwnFile) {
        App::Get().Log("Animation %s not found, loading default", GetName().c_str());
        if (!ReadFile(DefaultFile)) {
            App::Get().FatalError("Default animation %s not found", DefaultFile);
            return;
        }
    }
    MarkLoaded();
}

void Animation::Unload() {
    channels.clear();
    // Clearing alone would keep the vector's memory.
    channels.shrink_to_fit();
    length = 0.0f;
    MarkUnloaded();
}

Animation* GetAnimation(const std::string& path) {
    ResourceLibrary* library = App::Get().GetLibrary(App::ResourceKind::Animation);
    if (library == nullptr) {
        App::Get().Log("GetAnimation: the resource libraries do not exist");
        return nullptr;
    }
    // The cast relies on this library holding nothing but Animation objects.
    auto* found = static_cast<Animation*>(library->Find(path));
    if (found == nullptr) {
        found = static_cast<Animation*>(library->Add(std::make_unique<Animation>(path)));
    }
    found->Touch();
    return found;
}

// ---- Tracks ----

namespace {

float GameTime() { return App::Get().GetGameTime(); }

// Large but finite, so that in Play the smaller of fade time and time left is the fade time when
// the current track loops.
constexpr float Forever = 9999999.0f;

} // namespace

AnimationTrack::AnimationTrack(Model* model, Animation* clip, bool looping)
    : animation(clip), startTime(GameTime()), loop(looping) {
    if (clip != nullptr) {
        // The length is 0 until the clip has been loaded, so the clip is touched before it is
        // asked.
        clip->Touch();
        length = clip->GetLength();
    }
    Bind(model);
}

AnimationTrack::~AnimationTrack() = default;

// Binds all channels or none, with binding i belonging to channel i. A clip without channels gives
// true but still leaves the bindings empty, which Play treats like a clip that does not fit.
bool AnimationTrack::Bind(Model* model) {
    bindings.clear();
    Animation* clip = animation.Get();
    if (clip == nullptr || model == nullptr) {
        return false;
    }
    const std::vector<AnimationChannel>& channels = clip->GetChannels();
    bindings.resize(channels.size());
    for (size_t i = 0; i < channels.size(); ++i) {
        const AnimationChannel& channel = channels[i];
        ModelNode* node = model->FindNode(channel.boneName);
        if (node == nullptr) {
            App::Get().Log("Error: Animation %s is not compatible with model %s", clip->GetName().c_str(),
                           model->GetName().c_str());
            bindings.clear();
            return false;
        }
        ChannelBinding& binding = bindings[i];
        binding.node = node;
        binding.keyCursor = 0;
        binding.position = channel.keys.front().position;
        binding.rotation = channel.keys.front().rotation;
        binding.mirrored = channel.mirrored;
    }
    return true;
}

void AnimationTrack::EvaluateChannel(size_t i, float t) {
    const std::vector<AnimationChannel>& channels = animation->GetChannels();
    // Unload empties the clip's channels without touching the bindings, so the index is checked
    // against both.
    if (i >= bindings.size() || i >= channels.size() || channels[i].keys.empty()) {
        return;
    }
    const std::vector<AnimationKeyframe>& keys = channels[i].keys;
    ChannelBinding& binding = bindings[i];
    const size_t n = keys.size();
    // The search starts at the key found last time. In steady playback that key or the one after
    // it matches, and the wrap finds the start again when a loop begins anew.
    size_t j = size_t(std::clamp<int32_t>(binding.keyCursor, 0, int32_t(n) - 1));
    // A time before the first key (never reached by tracks that start at 0) takes the first key.
    size_t found = 0;
    for (size_t tried = 0; tried < n; ++tried, j = (j + 1) % n) {
        // The last key has no successor and covers every later time.
        if (t >= keys[j].time && (j + 1 == n || t < keys[j + 1].time)) {
            found = j;
            break;
        }
    }
    binding.keyCursor = int32_t(found);
    const AnimationKeyframe& start = keys[found];
    const bool last = found + 1 == n;
    const AnimationKeyframe& end = last ? start : keys[found + 1];
    // Past the last key, start and end are the same key, and the made-up span of one second only
    // keeps the division from being by zero.
    const float endTime = last ? start.time + 1.0f : end.time;
    // With keys at 0, 0.5 and 1.0 and t = 0.7, the key at 0.5 is the start and s = 0.2 / 0.5 =
    // 0.4.
    const float s = std::clamp((t - start.time) / (endTime - start.time), 0.0f, 1.0f);
    binding.position = end.position * s + start.position * (1.0f - s);
    binding.rotation = Slerp(start.rotation, end.rotation, s);
}

bool AnimationTrack::Advance() {
    if (bindings.empty()) {
        return false;
    }
    float t = GameTime() - startTime;
    if (loop) {
        // A loop of 2 seconds is at 1.5 after 5.5 seconds. A length of 0 would make fmod give NaN,
        // so such a clip stays at its first key.
        t = length > 0.0f ? std::fmod(t, length) : 0.0f;
    }
    for (size_t i = 0; i < bindings.size(); ++i) {
        EvaluateChannel(i, t);
    }
    // Tested after the evaluation, so the frame in which a track runs out still gets a pose.
    return loop || t < length;
}

float AnimationTrack::GetTimeLeft() const {
    if (loop) {
        return Forever;
    }
    return std::max(length - (GameTime() - startTime), 0.0f);
}

// ---- The player ----

AnimationPlayer::AnimationPlayer(Model* target) : model(target) {}

AnimationPlayer::~AnimationPlayer() = default;

void AnimationPlayer::Play(Animation* animation, bool loop, float fadeTime) {
    auto track = std::make_unique<AnimationTrack>(model, animation, loop);
    // The new track is built and checked before anything else changes, so what plays now goes on
    // undisturbed.
    if (track->GetBindings().empty()) {
        return;
    }
    // ApplyPose blends bindings pairwise, which needs equal counts.
    if (current != nullptr && current->GetBindings().size() != track->GetBindings().size()) {
        fadeTime = 0.0f;
    }
    if (fadeTime < 1e-6f) {
        // Without a fade in progress, next is null and this empties current, so the new track
        // takes its place below. During a fade, the incoming track becomes current and the new one
        // waits as next with a fade of no length, which the following Update ends.
        current = std::move(next);
    }
    bool becameCurrent = false;
    if (current == nullptr) {
        current = std::move(track);
        fadeStart = 0.0f;
        fadeDuration = 0.0f;
        becameCurrent = true;
    } else {
        // A clip started in the middle of a fade drops the outgoing track and fades from the one
        // that was coming in.
        if (next != nullptr) {
            current = std::move(next);
        }
        next = std::move(track);
        fadeStart = GameTime();
        // The fade must not outlast its source: with 0.2 seconds left, a fade of 0.5 is cut to
        // 0.2.
        fadeDuration = std::min(fadeTime, current->GetTimeLeft());
    }
    if (becameCurrent) {
        // Poses the model straight away instead of leaving the old pose until the next frame.
        Update();
    }
}

bool AnimationPlayer::Update() {
    if (current == nullptr) {
        return false;
    }
    const bool currentPlays = current->Advance();
    const bool nextPlays = next != nullptr && next->Advance();
    // Decided before the pose is applied but acted on after it, so tracks that end in this frame
    // still contribute to it. A current track that runs out ends the fade early.
    const bool fadeOver = (next != nullptr && fadeStart + fadeDuration <= GameTime()) || !currentPlays;
    ApplyPose();
    if (next != nullptr && !nextPlays) {
        next.reset();
    }
    if (fadeOver) {
        // If next is empty, because none was started or it has just ended, this leaves the player
        // empty and the result is false.
        current = std::move(next);
        fadeStart = 0.0f;
    }
    return current != nullptr;
}

void AnimationPlayer::ApplyPose() {
    if (current == nullptr) {
        return;
    }
    const std::vector<ChannelBinding>& from = current->GetBindings();
    const bool blending = next != nullptr && next->GetBindings().size() == from.size();
    float w = 0.0f;
    if (next != nullptr) {
        // A fade of no length has already ended: the next pose is taken whole.
        w = fadeDuration > 0.0f ? std::clamp((GameTime() - fadeStart) / fadeDuration, 0.0f, 1.0f) : 1.0f;
    }
    for (size_t i = 0; i < from.size(); ++i) {
        const ChannelBinding& a = from[i];
        if (a.node == nullptr) {
            continue;
        }
        Vec3 position = a.position;
        Quaternion rotation = a.rotation;
        if (blending) {
            // Bindings are paired by index and the node is taken from the current track, so two
            // clips that blend must list their bones in the same order.
            const ChannelBinding& b = next->GetBindings()[i];
            // A fade of 0.5 seconds begun at 10.0 has w = 0.4 at 10.2: four tenths of the next
            // pose and six tenths of the current one.
            position = b.position * w + a.position * (1.0f - w);
            rotation = Slerp(a.rotation, b.rotation, w);
        }
        Matrix matrix = rotation.ToMatrix();
        // A mirror cannot be expressed by a quaternion, so it is kept as a flag and put into the
        // matrix. It comes before the translation is set, so the position goes in unmirrored.
        if (a.mirrored != 0) {
            matrix.Scale(-1.0f, -1.0f, -1.0f);
        }
        matrix.SetTranslation(position);
        a.node->SetMatrix(matrix);
    }
}

// No node is written here, so the bones keep the pose they were last given.
void AnimationPlayer::Stop() {
    current.reset();
    next.reset();
    fadeStart = 0.0f;
    fadeDuration = 0.0f;
}

float AnimationPlayer::GetTimeLeft() const {
    if (next != nullptr) {
        return next->GetTimeLeft();
    }
    return current != nullptr ? current->GetTimeLeft() : 0.0f;
}

bool AnimationPlayer::IsPlaying(const std::string& name) const {
    auto plays = [&](const AnimationTrack* track) {
        return track != nullptr && track->GetAnimation() != nullptr &&
               strcasecmp(track->GetAnimation()->GetName().c_str(), MakeResourceName(name).c_str()) == 0;
    };
    // During a fade both the outgoing and the incoming clip count as playing.
    return plays(current.get()) || plays(next.get());
}
