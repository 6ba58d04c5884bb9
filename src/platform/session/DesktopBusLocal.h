// The desktop session's message bus (D-Bus), through which the platform layer asks the desktop for what
// only it can do: hold off its screen saver, set its wallpaper. One private connection, made on first use
// and kept (a desktop ends a screen-saver inhibition when the connection that asked for it goes). Calls
// wait for their reply a short while at most; signals are read when the message loop polls. Private to
// the platform layer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::DesktopBus {

// A value of an a{sv} dictionary of options.
struct Option {
    std::string key;
    enum class Kind { Text, Flag } kind = Kind::Text;
    std::string text;
    bool flag = false;
};

// One argument of a method call, in the order the method takes them.
struct Argument {
    enum class Kind { Text, Unsigned, ObjectPath, Options } kind = Kind::Text;
    std::string text; // Text, ObjectPath
    uint32_t number = 0;
    std::vector<Option> options;

    static Argument Text(std::string value) { return {Kind::Text, std::move(value), 0, {}}; }
    static Argument Unsigned(uint32_t value) { return {Kind::Unsigned, {}, value, {}}; }
    static Argument Dictionary(std::vector<Option> values) { return {Kind::Options, {}, 0, std::move(values)}; }
};

struct Call {
    std::string destination;
    std::string path;
    std::string interface;
    std::string method;
    std::vector<Argument> arguments;
};

// What came back: nothing (no bus, or the service is not there), an error, or the reply's first value.
struct Reply {
    enum class Kind { NoBus, NoService, Error, Ok } kind = Kind::NoBus;
    std::string error;   // the error's name and message, for the log
    uint32_t number = 0; // a first value of type u
    std::string path;    // a first value of type o
    bool Ok() const { return kind == Kind::Ok; }
};

// Calls a method and waits for its reply, at most the timeout.
Reply CallMethod(const Call& call, int timeoutMs = 2000);

// The connection's unique name (":1.42"); empty without a bus.
std::string UniqueName();

// Hears the next signal of that interface and member sent from that object path: the handler gets the
// signal's first value (type u). Waiting stops when the handler has been called, or when the bus goes
// (the handler then hears nothing; gone is called instead).
void AwaitSignal(const std::string& path, const std::string& interface, const std::string& member,
                 std::function<void(uint32_t first)> heard, std::function<void()> gone);

// Stops waiting for the signal on that path, without a word to its handlers.
void CancelSignal(const std::string& path);

// Reads what arrived and hands the signals waited for to their handlers; the message loop calls it.
void Poll();

// Drops the connection (and every wait); the next use connects again, to the bus the environment names
// then.
void Disconnect();

} // namespace Platform::DesktopBus
