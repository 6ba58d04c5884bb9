// Fuzz target: the name=value readers (Persist's typed readers and forward search, property lists)
// and the text-mode line reader over arbitrary text.
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/FileStream.h"
#include "core/MemoryStream.h"
#include "core/Persist.h"
#include "core/PropertyList.h"
#include "FuzzScratch.h"

namespace {

// Runs the input through the name=value readers by two routes. First a Persist and then a
// PropertyList read it from memory; after that it is written to a scratch file and read back
// through a text-mode FileStream. The first byte is the seed as well as part of the text, and
// ReadAll derives the names and readers from it, so both routes make the same sequence of calls.
const char* const s_names[] = {"FileVersion", "[Settings]", "Index", "Magic", "Pos", "Matrix", "Name", "A", ""};

void ReadAll(Persist& in, uint8_t seed) {
    for (int i = 0; i < 64; ++i) {
        const char* name = s_names[(seed + i) % (sizeof s_names / sizeof s_names[0])];
        float single = 0;
        Vec3 vector;
        Matrix matrix;
        int32_t ints[2] = {}, intDefaults[2] = {};
        int32_t value = 0;
        uint32_t unsignedValue = 0;
        bool flag = false;
        std::string text;
        // The sum runs from 0 to 11: 0 to 8 pick a typed reader, and 9 to 11 fall to SeekKey. With
        // seed 29, i = 0 gives 9 + 0, a seek, and i = 1 gives 14 % 10 + 1 = 5, ReadString.
        switch ((seed >> (i % 8)) % 10 + i % 3) {
        case 0:
            in.ReadInt(name, value, 0);
            break;
        case 1:
            in.ReadUInt(name, unsignedValue, 0);
            break;
        case 2:
            in.ReadFloat(name, single, 0);
            break;
        case 3:
            in.ReadVec3(name, vector, Vec3());
            break;
        case 4:
            in.ReadMatrix(name, matrix, Matrix());
            break;
        case 5:
            in.ReadString(name, text, "");
            break;
        case 6:
            in.ReadText(name, text, "");
            break;
        case 7:
            in.ReadInt2(name, ints, intDefaults);
            break;
        case 8:
            in.ReadBool(name, flag, false);
            break;
        default:
            in.SeekKey(name);
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t seed = size > 0 ? data[0] : 0;
    MemoryStream memory;
    memory.SetData(data, uint32_t(size));
    Persist in(&memory);
    in.CheckFileVersion(102);
    ReadAll(in, seed);

    // The Persist has been reading this same stream, so it goes back to the start before the list
    // loads.
    memory.Seek(0);
    PropertyList list;
    list.Load(memory);
    Vec3 v;
    list.GetVec3("Pos", v, Vec3());

    static const std::string& s_path = fuzz::ScratchFile(".txt");
    if (std::FILE* file = s_path.empty() ? nullptr : std::fopen(s_path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
        FileStream text;
        if (text.Open(s_path.c_str(), "rt")) {
            Persist fromFile(&text);
            ReadAll(fromFile, seed);
            text.Seek(0);
            char all[512];
            // A full buffer means there may be more; the first short read ends the loop.
            while (text.Read(all, sizeof all) == sizeof all) {
            }
        }
    }
    return 0;
}
