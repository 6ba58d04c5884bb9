// The reader and writer of name=value lines ("%s=%s\n") over a stream: documents, data files and the
// clipboard transfer text. Readers ask for keys in the order in which writers wrote them: a reader
// takes the next line only when it carries its name (compared without regard to case), else it
// stores its default and leaves the line for the next reader. Blocks are found by forward search.
// While a document loads, Persist also maps the handles stored in it to the objects made for them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Forward.h"
#include "core/Handle.h"
#include "core/ProbedMap.h"
#include "geometry/Matrix.h"
#include "geometry/Vector.h"

class Persist {
public:
    // A line, newline and terminator included, fits in this many bytes.
    static constexpr uint32_t LineCapacity = 4096;
    // Strings are cut to this many bytes on writing, and read back up to ReadLimit bytes.
    static constexpr size_t StringWriteLimit = 3994;
    static constexpr size_t StringReadLimit = 4094;
    // Multi-line texts keep their newlines on one line as this byte.
    static constexpr char TextNewline = 8;

    // The stream is borrowed: the caller opens, closes and deletes it.
    explicit Persist(DataStream* stream);
    virtual ~Persist();
    Persist(const Persist&) = delete;
    Persist& operator=(const Persist&) = delete;

    // The primitive under every reader: when the next line carries the name, copies at most
    // capacity - 1 characters of its value and returns true; otherwise the line stays unread.
    bool ReadValue(const char* name, char* destination, uint32_t capacity);

    // Typed readers: true and the parsed value when the next line carries the name; otherwise false,
    // the default, and the stream where it was. A line with fewer numbers than wanted still counts
    // as found; the components it lacks keep what out held before.
    bool ReadFloat(const char* name, float& out, float defaultValue);
    // The same for a format whose rule reads a number that is not finite as another value than a missing
    // key (the value a new object has).
    bool ReadFloat(const char* name, float& out, float defaultValue, float nonFiniteValue);
    bool ReadInt(const char* name, int32_t& out, int32_t defaultValue);
    bool ReadUInt(const char* name, uint32_t& out, uint32_t defaultValue);
    bool ReadInt2(const char* name, int32_t out[2], const int32_t defaultValue[2]);
    bool ReadFloat2(const char* name, float out[2], const float defaultValue[2]);
    bool ReadVec3(const char* name, Vec3& out, const Vec3& defaultValue);
    bool ReadMatrix(const char* name, Matrix& out, const Matrix& defaultValue); // first row first
    bool ReadBool(const char* name, bool& out, bool defaultValue);
    bool ReadString(const char* name, std::string& out, const char* defaultValue);
    // A string whose stored newline bytes become newlines again.
    bool ReadText(const char* name, std::string& out, const char* defaultValue);

    // Moves forward to the next line that carries the name, so that its reader reads it; false
    // (and the stream at the end of the data or at an empty line) when there is none.
    bool SeekKey(const char* name);
    // Where the reader stands, and a return to such a place.
    uint32_t Tell() const;
    void Seek(uint32_t position);
    // Reads "FileVersion" (0 when missing) and compares it with the expected version.
    bool CheckFileVersion(int32_t expected);

    // Writes one line and returns the bytes written. A line that would not fit the line buffer is a
    // program error and ends the program.
    uint32_t Write(const char* name, std::string_view value);
    void WriteFloat(const char* name, float value);
    void WriteInt(const char* name, int32_t value);
    void WriteUInt(const char* name, uint32_t value);
    void WriteVec3(const char* name, const Vec3& value);
    void WriteMatrix(const char* name, const Matrix& value);
    void WriteBool(const char* name, bool value);
    // Strings longer than StringWriteLimit bytes are cut (at a character boundary) and the cut is
    // logged as a warning.
    void WriteString(const char* name, std::string_view value);
    void WriteText(const char* name, std::string_view value);
    void WriteFileVersion(uint32_t version);

    // The handle-remap map: the object made now for a handle stored in the document.
    void MapObject(Handle stored, Handle object);
    // The object recorded for exactly that stored handle; the null handle when none was.
    Handle FindObject(Handle stored) const;
    // Forgets the object recorded for a stored handle (an object dropped again after it was mapped).
    void UnmapObject(Handle stored);
    // The objects mapped so far, in the order in which they were read: while an object reads its keys,
    // the objects of the document that came before it.
    const std::vector<Handle>& GetMappedObjects() const { return mappedInOrder; }

    // A number that is not finite (nan, inf, or beyond the range of a float) reads as its key's default,
    // with a warning in the log. The typed readers do this themselves; readers that parse their own
    // value texts report such a number here. Formats that refuse such numbers ask for the count.
    void ReportNonFinite(const char* name, std::string_view value);
    int32_t GetNonFiniteCount() const { return nonFiniteCount; }
    // The warning alone, for readers of the same kind of text that go through no Persist.
    static void LogNonFinite(const char* name, std::string_view value);

    // A reader that finds the data damaged (a count beyond its limit, or not matched by the lines
    // that follow) says why; the document is then refused whole. The first reason is kept.
    void ReportDamage(std::string reason);
    bool IsDamaged() const { return !damage.empty(); }
    const std::string& GetDamage() const { return damage; }

    // Whether a whole text can be read line by line as it was written: it ends with a line end, and
    // no line holds a zero byte or is longer than a read line takes. False with the reason otherwise.
    static bool CheckLines(std::string_view text, std::string& reason);

private:
    // When the next line carries the name: true and its value, which lies in line and ends where the
    // line's text does. Otherwise false, and the line stays unread.
    bool TakeValue(const char* name, char (&line)[LineCapacity], const char*& value);
    bool ReadFloats(const char* name, float* out, const float* defaultValue, int count);
    void WriteFloats(const char* name, const float* value, int count);
    std::string BoundString(const char* name, std::string_view value) const;

    // A document maps a handle for each of its objects, some hundred thousand in a large garden.
    struct HandleHash {
        uint64_t operator()(const Handle& h) const { return (uint64_t(uint32_t(h.Index)) << 32) | h.Magic; }
    };

    DataStream* stream;
    ProbedMap<Handle, Handle, HandleHash> objects;
    std::vector<Handle> mappedInOrder;
    std::string damage;
    int32_t nonFiniteCount = 0;
};
