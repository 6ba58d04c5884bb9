// The crash capture's own printf and calendar, usable inside a signal handler.
#include "platform/system/CrashFormat.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace Platform {

namespace {

// Appends within the capacity, always leaving room for the terminator.
struct Output {
    char* out;
    size_t capacity;
    size_t used = 0;

    void Put(char c) {
        // Once the buffer is full, characters are dropped and used stands still. With capacity 0
        // the test fails from the start, so out is never touched.
        if (used + 1 < capacity) {
            out[used++] = c;
        }
    }
    void Repeat(char c, int count) {
        for (int i = 0; i < count; ++i) {
            Put(c);
        }
    }
};

// The digits of a number, lowest first, in a small buffer.
int Digits(uint64_t value, unsigned base, char* digits) {
    static const char s_hex[] = "0123456789abcdef";
    int n = 0;
    // Testing after the first digit makes 0 give "0" rather than nothing. The longest 64-bit value
    // takes 20 decimal digits, which fits the caller's 24 bytes.
    do {
        digits[n++] = s_hex[value % base];
        value /= base;
    } while (value != 0);
    return n;
}

} // namespace

size_t FormatCrashText(char* out, size_t capacity, const char* format, const CrashArg* args, size_t count) {
    Output o{out, capacity};
    size_t next = 0;
    for (const char* p = format; p && *p; ++p) {
        if (*p != '%') {
            o.Put(*p);
            continue;
        }
        const char* start = p;
        if (p[1] == '%') {
            o.Put('%');
            ++p;
            continue;
        }
        bool left = false;
        bool zero = false;
        ++p;
        for (;; ++p) {
            if (*p == '-') {
                left = true;
            } else if (*p == '0') {
                zero = true;
            } else {
                break;
            }
        }
        int width = 0;
        while (*p >= '0' && *p <= '9') {
            width = width * 10 + (*p - '0');
            // Clamping after each digit keeps a long run of digits from overflowing int and bounds
            // the padding.
            if (width > 256) {
                width = 256;
            }
            ++p;
        }
        const char conversion = *p;
        const bool known =
            conversion == 's' || conversion == 'd' || conversion == 'u' || conversion == 'x' || conversion == 'c';
        if (!known || next >= count) {
            // Copied as it stands, so a mistake in a format shows instead of reading past the arguments.
            for (const char* q = start; q <= p && *q; ++q) {
                o.Put(*q);
            }
            // The format ended inside a conversion; continuing would step p past the terminator.
            if (!*p) {
                break;
            }
            continue;
        }
        const CrashArg& arg = args[next++];
        char digits[24];
        int length = 0;
        bool negative = false;
        const char* text = nullptr;
        if (conversion == 's') {
            // A number passed to %s shows as empty, since its bits must not be followed as a
            // pointer.
            text = arg.kind == CrashArg::Kind::Text && arg.text ? arg.text : "";
            length = int(CrashStringLength(text));
        } else if (conversion == 'c') {
            digits[0] = char(arg.kind == CrashArg::Kind::Signed ? arg.signedValue : int64_t(arg.unsignedValue));
            text = digits;
            length = 1;
        } else {
            uint64_t value = 0;
            if (arg.kind == CrashArg::Kind::Signed) {
                if (conversion == 'd' && arg.signedValue < 0) {
                    negative = true;
                    // Negating as unsigned also covers INT64_MIN, whose positive value does not
                    // fit int64_t.
                    value = 0 - uint64_t(arg.signedValue);
                } else {
                    // With %u or %x a negative number shows its 64-bit two's complement, so -1 in
                    // hex is sixteen f's.
                    value = uint64_t(arg.signedValue);
                }
            } else if (arg.kind == CrashArg::Kind::Unsigned) {
                value = arg.unsignedValue;
            }
            length = Digits(value, conversion == 'x' ? 16 : 10, digits);
        }
        // The sign counts towards the width, and zeros go between it and the digits: -5 with
        // "%04d" has shown 2 and pad 2 and gives "-005". A null text marks a number here, so '0'
        // has no effect on %s and %c, and '-' overrides it.
        const int shown = length + (negative ? 1 : 0);
        const int pad = width > shown ? width - shown : 0;
        if (!left && !(zero && text == nullptr)) {
            o.Repeat(' ', pad);
        }
        if (negative) {
            o.Put('-');
        }
        if (!left && zero && text == nullptr) {
            o.Repeat('0', pad);
        }
        if (text) {
            for (int i = 0; i < length; ++i) {
                o.Put(text[i]);
            }
        } else {
            for (int i = length - 1; i >= 0; --i) {
                o.Put(digits[i]);
            }
        }
        if (left) {
            o.Repeat(' ', pad);
        }
    }
    if (capacity > 0) {
        out[o.used] = '\0';
    }
    return o.used;
}

size_t CrashStringLength(const char* text) {
    size_t n = 0;
    while (text && text[n]) {
        ++n;
    }
    return n;
}

void CrashCopyString(char* out, size_t capacity, const char* text) {
    if (capacity == 0) {
        return;
    }
    size_t n = 0;
    while (text && text[n] && n + 1 < capacity) {
        out[n] = text[n];
        ++n;
    }
    out[n] = '\0';
}

bool CrashWriteAll(int fd, const void* data, size_t size, size_t* written) {
    const auto* at = static_cast<const uint8_t*>(data);
    size_t done = 0;
    bool ok = true;
    while (done < size) {
        const ssize_t n = write(fd, at + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A write that takes nothing counts as a failure too, or the loop could spin forever.
        if (n <= 0) {
            ok = false;
            break;
        }
        done += size_t(n);
    }
    if (written) {
        *written = done;
    }
    return ok;
}

CrashTime CrashCivilTime(int64_t localSeconds) {
    // Days since 1970 to the proleptic Gregorian calendar, counted in 400-year eras from 0000-03-01 so
    // that the leap day falls at the end of each year.
    int64_t days = localSeconds / 86400;
    int64_t rest = localSeconds % 86400;
    // Division truncates towards zero, so times before 1970 need a step back: -1 gives day 0 and
    // rest -1, which becomes day -1 and 86399, or 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    CrashTime t;
    t.hour = int(rest / 3600);
    t.minute = int(rest / 60 % 60);
    t.second = int(rest % 60);
    // 719468 is the number of days from 0000-03-01 to 1970-01-01.
    days += 719468;
    // An era of 400 years has 146097 days. Subtracting 146096 first makes the division round down
    // for negative days.
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    // Takes the leap days out so that dividing by 365 gives a year from 0 to 399; the last term
    // keeps the era's final day, 146096, in year 399. For 1970-01-01, day 719468 is day 135080 of
    // era 4, which gives year 369 and day 306 of that year.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March, and each five of them span 153 days. Day 306 gives index 10 and day
    // 1, hence January 1.
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    t.day = int(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    t.month = int(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    // January and February close a year that began in March, so they belong to the next calendar
    // year: 369 + 1600 + 1 is 1970.
    t.year = int(yearOfEra + era * 400 + (t.month <= 2 ? 1 : 0));
    return t;
}

size_t FormatCrashTime(char* out, size_t capacity, const CrashTime& time) {
    // Clearing the lowest bit rounds odd seconds down, so 59 shows as 58.
    return FormatCrash(out, capacity, "%d/%d/%d %02d:%02d:%02d", time.month, time.day, time.year, time.hour,
                       time.minute, time.second & ~1);
}

} // namespace Platform

namespace Platform::CrashInternal {

size_t ReadWholeFile(const char* path, char* out, size_t capacity) {
    if (capacity == 0) {
        return 0;
    }
    out[0] = '\0';
    // O_NONBLOCK keeps open from waiting on a named pipe without a writer, which would hang the
    // signal handler.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return 0;
    }
    size_t size = 0;
    while (size + 1 < capacity) {
        // Files in /proc report no useful size and may arrive in pieces, so reading goes on until
        // the end or a full buffer. An error midway keeps what has arrived.
        const ssize_t got = read(fd, out + size, capacity - 1 - size);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        size += size_t(got);
    }
    close(fd);
    out[size] = '\0';
    return size;
}

} // namespace Platform::CrashInternal
