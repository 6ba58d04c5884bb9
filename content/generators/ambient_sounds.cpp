// The walkthrough's ambient sounds, one per time of day: birdsong for the morning, insects for the
// country noon, wind with a bell in the afternoon, chimes at sunset and frogs in the evening. Each is a
// mono 16-bit loop of 24 seconds at 22050 Hz. Calls are laid on a ring, so one that runs past the end
// carries on at the start, and the noise beds blend their tail over their head: the loops have no seam.
// Every call is a tone (a carrier, sometimes with its harmonics) under an envelope without corners, so
// that it starts and stops softly and its energy stays near its pitch instead of spreading into a tick.
#include "common/Noise.h"
#include "common/Output.h"
#include "common/Wave.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace Content;

namespace {

constexpr int kRate = 22050;
constexpr int kLength = kRate * 24;
constexpr float kPi = 3.14159265f;

struct LowPass {
    float k;
    float state = 0;
    float operator()(float x) { return state += k * (x - state); }
};

float Unit(uint32_t seed, int32_t a, int32_t b = 0) { return HashUnit(seed, a, b); }

// A phase moved on by one sample of the frequency, kept within one turn: a phase that grows stays precise
// no longer, and its rounding would be heard as a hiss under the tone.
float NextPhase(float phase, float frequency) {
    const float next = phase + 2 * kPi * frequency / kRate;
    return next >= 2 * kPi ? next - 2 * kPi : next;
}

// 0 to 1 along the first quarter of a sine squared over the share `over` of a call, then 1: a start that
// leaves the silence with no slope and meets the full level with none either.
float SoftRise(float t, float over) {
    if (over <= 0 || t >= over) {
        return 1;
    }
    const float s = std::sin(0.5f * kPi * std::max(0.0f, t) / over);
    return s * s;
}

// A sound on a ring of kLength samples.
class Ring {
public:
    Ring() : samples(size_t(kLength), 0.0f) {}
    void Add(int at, float value) { samples[size_t(((at % kLength) + kLength) % kLength)] += value; }
    // A noise bed shaped by the filter's cut-off, its level wandering slowly; the tail blended over the head.
    void Noise(uint32_t seed, float cutoff, float level, float gustiness) {
        const int blend = kRate * 2;
        std::vector<float> bed(size_t(kLength + blend));
        LowPass body{cutoff};
        LowPass second{cutoff};
        LowPass gust{0.00003f};
        for (size_t i = 0; i < bed.size(); ++i) {
            const float white = Unit(seed, int32_t(i)) * 2 - 1;
            const float g = gust(Unit(seed + 1, int32_t(i / 512)) * 2 - 1) * 60.0f;
            bed[i] = second(body(white)) * level * std::max(0.15f, 1.0f + gustiness * g);
        }
        for (int i = 0; i < blend; ++i) {
            const float t = float(i) / float(blend);
            bed[size_t(i)] = bed[size_t(i)] * std::sqrt(t) + bed[size_t(kLength + i)] * std::sqrt(1 - t);
        }
        for (int i = 0; i < kLength; ++i) {
            samples[size_t(i)] += bed[size_t(i)];
        }
    }
    // A tone gliding from one pitch to another under an envelope that rises quickly and dies away.
    void Chirp(int at, float seconds, float from, float to, float level, float attack, float vibrato = 0) {
        const int span = int(seconds * kRate);
        float phase = 0;
        for (int k = 0; k < span; ++k) {
            const float t = float(k) / float(span);
            const float f = from + (to - from) * t + vibrato * std::sin(2 * kPi * 28.0f * float(k) / kRate);
            phase = NextPhase(phase, f);
            const float envelope = SoftRise(t, attack) * (1 - t) * (1 - t);
            Add(at + k, level * envelope * std::sin(phase));
        }
    }
    // A held tone: the pitch glides from one to the other, the harmonics (levels of 1, 2, 3 ... times the
    // pitch) give it its colour, the level pulses smoothly pulseRate times a second by pulseDepth (a frog's
    // buzz, a cricket's trill), and it rises over the attack and falls over the release (shares of the
    // length) along half a sine, so it neither clicks on nor off.
    void Tone(int at, float seconds, float from, float to, float level, float attack, float release,
              const std::vector<float>& harmonics, float pulseRate = 0, float pulseDepth = 0) {
        const int span = int(seconds * kRate);
        float phase = 0;
        for (int k = 0; k < span; ++k) {
            const float t = float(k) / float(span);
            const float f = from + (to - from) * t;
            phase = NextPhase(phase, f);
            float value = 0;
            for (size_t h = 0; h < harmonics.size(); ++h) {
                // A harmonic past the highest pitch the rate holds would fold back as a false tone.
                if (f * float(h + 1) < 0.45f * kRate) {
                    value += harmonics[h] * std::sin(phase * float(h + 1));
                }
            }
            const float pulse = 1 - pulseDepth * (0.5f - 0.5f * std::cos(2 * kPi * pulseRate * float(k) / kRate));
            Add(at + k, level * SoftRise(t, attack) * SoftRise(1 - t, release) * pulse * value);
        }
    }
    // A struck bell or chime bar: a few inharmonic partials, each dying at its own rate.
    void Strike(int at, float pitch, float level, float seconds) {
        static const float ratios[] = {1.0f, 2.76f, 5.40f, 8.93f};
        static const float levels[] = {1.0f, 0.5f, 0.25f, 0.12f};
        const int span = int(seconds * kRate);
        for (int p = 0; p < 4; ++p) {
            const float f = pitch * ratios[p];
            if (f >= 0.45f * kRate) {
                continue; // it would fold back below the rate's highest pitch as a false tone
            }
            for (int k = 0; k < span; ++k) {
                // The phase in double: in float it would round to a hiss after a few thousand turns.
                const double t = double(k) / kRate;
                const float attack = std::min(1.0f, float(k) / 40.0f);
                Add(at + k, level * levels[p] * attack *
                                std::exp(-float(t) * (1.2f + 1.5f * float(p)) / seconds * 3.0f) *
                                float(std::sin(2 * 3.141592653589793 * double(f) * t)));
            }
        }
    }
    std::vector<int16_t> Pcm() const {
        float peak = 1e-6f;
        for (float s : samples) {
            peak = std::max(peak, std::fabs(s));
        }
        std::vector<int16_t> pcm;
        pcm.reserve(samples.size());
        for (float s : samples) {
            pcm.push_back(ToPcm16(s / peak * 0.7f));
        }
        return pcm;
    }

private:
    std::vector<float> samples;
};

// A songbird's phrase: a few notes, each a quick glide, some with a trill.
void BirdPhrase(Ring& ring, int at, uint32_t seed, int32_t n, float level) {
    const float base = 2200.0f + 2200.0f * Unit(seed, n, 1);
    const int notes = 3 + int(Unit(seed, n, 2) * 5);
    int t = at;
    for (int i = 0; i < notes; ++i) {
        const float from = base * (0.8f + 0.5f * Unit(seed, n, 10 + i));
        const float to = from * (0.7f + 0.7f * Unit(seed, n, 30 + i));
        const float seconds = 0.05f + 0.12f * Unit(seed, n, 50 + i);
        const float trill = Unit(seed, n, 70 + i) < 0.3f ? 180.0f : 0.0f;
        ring.Chirp(t, seconds, from, to, level, 0.1f, trill);
        t += int((seconds + 0.03f + 0.08f * Unit(seed, n, 90 + i)) * kRate);
    }
}

std::vector<int16_t> MorningBirds() {
    Ring ring;
    ring.Noise(901, 0.02f, 0.02f, 0.3f);
    for (int n = 0; n < 70; ++n) {
        const float level = 0.15f + 0.35f * Unit(902, n);
        BirdPhrase(ring, int(Unit(903, n) * kLength), 904 + uint32_t(n % 4), n, level);
    }
    return ring.Pcm();
}

// Crickets: field crickets chirping in steady rounds, each chirp three or four short notes of one high
// pitch; tree crickets trilling softly for a few seconds at a time; a breeze and a few distant birds.
std::vector<int16_t> Country() {
    Ring ring;
    ring.Noise(911, 0.03f, 0.05f, 0.5f);
    const std::vector<float> pure = {1.0f};
    for (int insect = 0; insect < 5; ++insect) {
        const float pitch = 4200.0f + 700.0f * Unit(912, insect);
        const float level = 0.05f + 0.07f * Unit(913, insect);
        const int period = int((0.4f + 0.35f * Unit(914, insect)) * kRate);
        const int notes = 3 + int(Unit(918, insect) * 1.99f);
        const float note = 0.022f + 0.012f * Unit(919, insect);
        const float gap = 0.014f + 0.008f * Unit(920, insect);
        // A period that divides the loop keeps the rounds in step across the seam.
        const int rounds = kLength / period;
        for (int p = 0; p < rounds; ++p) {
            // The insect pauses now and then, as crickets do.
            if (Unit(921, insect, p) < 0.12f) {
                continue;
            }
            const int at = p * (kLength / rounds) + int(Unit(915, insect) * kRate);
            for (int n = 0; n < notes; ++n) {
                ring.Tone(at + int(float(n) * (note + gap) * kRate), note, pitch, pitch * 0.985f, level, 0.35f, 0.45f,
                          pure);
            }
        }
    }
    for (int trill = 0; trill < 7; ++trill) {
        const float pitch = 2900.0f + 400.0f * Unit(922, trill % 2);
        ring.Tone(int(Unit(923, trill) * kLength), 2.5f + 2.0f * Unit(924, trill), pitch, pitch, 0.035f, 0.25f, 0.3f,
                  pure, 45.0f + 10.0f * Unit(922, trill % 2), 0.8f);
    }
    for (int n = 0; n < 6; ++n) {
        BirdPhrase(ring, int(Unit(916, n) * kLength), 917, n, 0.08f);
    }
    return ring.Pcm();
}

std::vector<int16_t> WindBell() {
    Ring ring;
    ring.Noise(921, 0.012f, 0.5f, 1.0f);
    ring.Noise(922, 0.06f, 0.08f, 1.0f);
    for (int n = 0; n < 9; ++n) {
        ring.Strike(int(Unit(923, n) * kLength), 520.0f * (Unit(924, n) < 0.5f ? 1.0f : 1.5f),
                    0.25f + 0.2f * Unit(925, n), 3.0f);
    }
    return ring.Pcm();
}

std::vector<int16_t> BirdChimes() {
    Ring ring;
    ring.Noise(931, 0.015f, 0.15f, 0.8f);
    // Chime bars of a pentatonic set, struck in small clusters as the wind moves them.
    static const float scale[] = {784.0f, 880.0f, 1047.0f, 1175.0f, 1319.0f, 1568.0f};
    for (int cluster = 0; cluster < 16; ++cluster) {
        const int at = int(Unit(932, cluster) * kLength);
        const int hits = 2 + int(Unit(933, cluster) * 4);
        for (int h = 0; h < hits; ++h) {
            ring.Strike(at + int(Unit(934, cluster, h) * 0.8f * kRate), scale[int(Unit(935, cluster, h) * 5.99f)],
                        0.12f + 0.12f * Unit(936, cluster, h), 2.5f);
        }
    }
    for (int n = 0; n < 12; ++n) {
        BirdPhrase(ring, int(Unit(937, n) * kLength), 938, n, 0.12f);
    }
    return ring.Pcm();
}

// Frogs across the pond: deep slow croaks with a throaty buzz, shorter two-part croaks higher up, and
// small tree frogs peeping in series; a soft night hiss under them.
std::vector<int16_t> Frogs() {
    Ring ring;
    ring.Noise(941, 0.02f, 0.02f, 0.2f);
    // The harmonics of a croak: the second and third carry most, as the frog's throat sac rings.
    const std::vector<float> throat = {0.6f, 1.0f, 0.8f, 0.45f, 0.25f, 0.12f};
    for (int n = 0; n < 26; ++n) {
        const int at = int(Unit(942, n) * kLength);
        const float pitch = 110.0f + 60.0f * Unit(943, n % 3);
        ring.Tone(at, 0.35f + 0.3f * Unit(945, n), pitch * 1.06f, pitch * 0.94f, 0.22f + 0.18f * Unit(944, n), 0.2f,
                  0.35f, throat, 18.0f + 6.0f * Unit(946, n % 3), 0.55f);
    }
    for (int n = 0; n < 40; ++n) {
        const int at = int(Unit(947, n) * kLength);
        const float pitch = 260.0f + 160.0f * Unit(948, n % 4);
        const float level = 0.12f + 0.14f * Unit(949, n);
        const int parts = 1 + int(Unit(950, n) * 1.99f);
        for (int part = 0; part < parts; ++part) {
            ring.Tone(at + part * int(0.2f * kRate), 0.11f + 0.05f * Unit(951, n), pitch * 1.04f, pitch * 0.92f, level,
                      0.25f, 0.4f, throat, 38.0f + 14.0f * Unit(952, n % 4), 0.7f);
        }
    }
    const std::vector<float> whistle = {1.0f, 0.08f};
    for (int series = 0; series < 6; ++series) {
        const int at = int(Unit(953, series) * kLength);
        const float pitch = 2600.0f + 300.0f * Unit(954, series % 3);
        const int peeps = 4 + int(Unit(955, series) * 6);
        for (int p = 0; p < peeps; ++p) {
            ring.Tone(at + int(float(p) * (0.9f + 0.3f * Unit(956, series, p)) * kRate), 0.14f, pitch * 0.92f, pitch,
                      0.05f + 0.03f * Unit(957, series, p), 0.3f, 0.3f, whistle);
        }
    }
    return ring.Pcm();
}

} // namespace

int main(int argc, char** argv) {
    Output out(argc, argv);
    out.Save("sound/ambient/morning birds.wav", EncodeWav(MorningBirds(), 1, kRate));
    out.Save("sound/ambient/country.wav", EncodeWav(Country(), 1, kRate));
    out.Save("sound/ambient/wind bell.wav", EncodeWav(WindBell(), 1, kRate));
    out.Save("sound/ambient/bird chimes.wav", EncodeWav(BirdChimes(), 1, kRate));
    out.Save("sound/ambient/frogs.wav", EncodeWav(Frogs(), 1, kRate));
    return out.Finish();
}
