// Text formatting for the crash capture, which runs in the signal handler of a broken process: no
// allocation, no locale, no stdio, no lock. A small printf of its own over caller buffers, and the
// civil-time conversion that local time needs without the C library's time-zone code.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Platform {

// One argument of a crash text: a signed or unsigned 64-bit number, or a text (null shows as empty).
struct CrashArg {
    enum class Kind : uint8_t { Signed, Unsigned, Text };
    Kind kind;
    union {
        int64_t signedValue;
        uint64_t unsignedValue;
        const char* text;
    };
    CrashArg(int value) : kind(Kind::Signed), signedValue(value) {}
    CrashArg(long value) : kind(Kind::Signed), signedValue(value) {}
    CrashArg(long long value) : kind(Kind::Signed), signedValue(value) {}
    CrashArg(unsigned value) : kind(Kind::Unsigned), unsignedValue(value) {}
    CrashArg(unsigned long value) : kind(Kind::Unsigned), unsignedValue(value) {}
    CrashArg(unsigned long long value) : kind(Kind::Unsigned), unsignedValue(value) {}
    CrashArg(const char* value) : kind(Kind::Text), text(value) {}
};

// Formats into out, at most capacity - 1 bytes and a terminating zero; returns the bytes written. The
// conversions are %s, %d, %u, %x and %c (a number's low byte), each with the flags '-' (left-aligned) and
// '0' (zero-padded) and a width; "%%" is a percent sign. A conversion without its argument, or of an
// unknown kind, is copied as it stands. Signal-safe.
size_t FormatCrashText(char* out, size_t capacity, const char* format, const CrashArg* args, size_t count);

template <typename... Args> size_t FormatCrash(char* out, size_t capacity, const char* format, Args... args) {
    if constexpr (sizeof...(Args) == 0) {
        return FormatCrashText(out, capacity, format, nullptr, 0);
    } else {
        const CrashArg list[] = {CrashArg(args)...};
        return FormatCrashText(out, capacity, format, list, sizeof...(Args));
    }
}

// A text's length, and bounded copies that always terminate (no copy when capacity is 0).
size_t CrashStringLength(const char* text);
void CrashCopyString(char* out, size_t capacity, const char* text);

// Writes all the bytes, again after an interruption; false when a write fails. The count written so far
// goes to written when given.
bool CrashWriteAll(int fd, const void* data, size_t size, size_t* written = nullptr);

// A calendar time: the civil date and time of a count of seconds since 1970-01-01 00:00 UTC, with the
// local offset from UTC already added.
struct CrashTime {
    int year = 1970;
    int month = 1; // 1 to 12
    int day = 1;   // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
};
CrashTime CrashCivilTime(int64_t localSeconds);

// "%d/%d/%d %02d:%02d:%02d": month, day, year, hours, minutes and seconds, the seconds in steps of two as
// the log has always shown file times.
size_t FormatCrashTime(char* out, size_t capacity, const CrashTime& time);

} // namespace Platform

namespace Platform::CrashInternal {

// The whole of a /proc file (or another file) in a buffer; its size, 0 when it cannot be read. The text
// is cut at capacity - 1 bytes and always terminated. Signal-safe: open, read and close only.
size_t ReadWholeFile(const char* path, char* out, size_t capacity);

} // namespace Platform::CrashInternal
