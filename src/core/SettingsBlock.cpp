// The document's "[Settings]" block: the per-document options, in the order the writer puts them. Readers
// of the format take its twenty keys strictly in their order; the movie quality, which only this program
// writes, follows them, so that such a reader finds every key it knows.
#include "core/Settings.h"

#include "core/Persist.h"

#include <cstdio>

void Settings::Read(Persist& reader) {
    if (!reader.SeekKey("[Settings]")) {
        return;
    }
    int32_t ignored = 0;
    reader.ReadInt("[Settings]", ignored, 0);
    // Every reader takes the current value as its default, so a missing key keeps the option.
    const int32_t screen[2] = {fullScreenRes[0], fullScreenRes[1]};
    reader.ReadInt2("FullScreenRes", fullScreenRes, screen);
    const int32_t movie[2] = {movieRes[0], movieRes[1]};
    reader.ReadInt2("MovieRes", movieRes, movie);
    reader.ReadUInt("MovieCodec", movieCodec, movieCodec);
    // Gardens saved by earlier versions of the program have the movie quality here.
    reader.ReadInt("MovieQuality", movieQuality, movieQuality);
    int32_t shadows = shadowQuality;
    reader.ReadInt("ShadowQuality", shadows, shadowQuality);
    const float factors[2] = {rtViewFactors[0], rtViewFactors[1]};
    reader.ReadFloat2("RTViewFactors", rtViewFactors, factors);
    reader.ReadFloat("RTViewWalkHeight", rtViewWalkHeight, rtViewWalkHeight);
    reader.ReadBool("RTCameraEnabled", rtCameraEnabled, rtCameraEnabled);
    reader.ReadInt("RTCameraIndex", rtCameraIndex, rtCameraIndex);
    reader.ReadBool("AutoDim", autoDim, autoDim);
    reader.ReadBool("AngleSnap", angleSnap, angleSnap);
    reader.ReadBool("GridSnap", gridSnap, gridSnap);
    reader.ReadFloat("GridSize", gridSize, gridSize);
    reader.ReadFloat("AngleSnapSize", angleSnapSize, angleSnapSize);
    reader.ReadBool("ShowGrid", showGrid, showGrid);
    reader.ReadString("AmbientSound", ambientSound, std::string(ambientSound).c_str());
    reader.ReadInt("SoundVolume", soundVolume, soundVolume);
    int32_t time = timeOfDay;
    reader.ReadInt("TimeOfDay", time, timeOfDay);
    int32_t wind = windAmt;
    reader.ReadInt("WindAmt", wind, windAmt);
    int32_t wildlife = wildlifeAmt;
    reader.ReadInt("WildlifeAmt", wildlife, wildlifeAmt);
    reader.ReadInt("MovieQuality", movieQuality, movieQuality);
    // These four change what the walkthrough prepares, so they take effect together.
    shadowQuality = shadows;
    windAmt = wind;
    wildlifeAmt = wildlife;
    SetTimeOfDay(time);
}

void Settings::Write(Persist& writer) const {
    char pair[64];
    writer.WriteInt("[Settings]", 0);
    std::snprintf(pair, sizeof(pair), "%d,%d", fullScreenRes[0], fullScreenRes[1]);
    writer.Write("FullScreenRes", pair);
    std::snprintf(pair, sizeof(pair), "%d,%d", movieRes[0], movieRes[1]);
    writer.Write("MovieRes", pair);
    writer.WriteUInt("MovieCodec", movieCodec);
    writer.WriteInt("ShadowQuality", shadowQuality);
    std::snprintf(pair, sizeof(pair), "%f,%f", static_cast<double>(rtViewFactors[0]),
                  static_cast<double>(rtViewFactors[1]));
    writer.Write("RTViewFactors", pair);
    writer.WriteFloat("RTViewWalkHeight", rtViewWalkHeight);
    writer.WriteBool("RTCameraEnabled", rtCameraEnabled);
    writer.WriteInt("RTCameraIndex", rtCameraIndex);
    writer.WriteBool("AutoDim", autoDim);
    writer.WriteBool("AngleSnap", angleSnap);
    writer.WriteBool("GridSnap", gridSnap);
    writer.WriteFloat("GridSize", gridSize);
    writer.WriteFloat("AngleSnapSize", angleSnapSize);
    writer.WriteBool("ShowGrid", showGrid);
    writer.WriteString("AmbientSound", ambientSound);
    writer.WriteInt("SoundVolume", soundVolume);
    writer.WriteInt("TimeOfDay", timeOfDay);
    writer.WriteInt("WindAmt", windAmt);
    writer.WriteInt("WildlifeAmt", wildlifeAmt);
    writer.WriteInt("MovieQuality", movieQuality);
}
