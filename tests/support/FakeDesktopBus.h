// A desktop session's message bus of a test's own: a bus daemon on a socket in a scratch folder, named by
// DBUS_SESSION_BUS_ADDRESS while the object lives, with stand-ins for the desktop's services on it that
// answer as a desktop would and note every call. The program's own connection is dropped before and
// after (ReconnectDesktopSession), so it finds this bus and forgets it again.
#pragma once

#include "platform/session/DesktopSession.h"
#include "support/ScopedEnvironment.h"

#include <dbus/dbus.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The constructor works in a fixed order: start the daemon, read its address, publish it in the
// environment, connect and claim the service names, then start the serving thread. From then on
// only that thread uses the connection, until the destructor has joined it. The test's thread and
// the serving thread meet in the list of calls, which the mutex guards, and in the stop flag.
class FakeDesktopBus {
public:
    // A service switched off here gets an error reply. Both portal services share one bus name,
    // claimed when either is on, so a call to the missing one still reaches this class and is
    // refused by Handle.
    struct Services {
        bool screenSaver = true;        // org.freedesktop.ScreenSaver
        bool portalInhibit = true;      // the portal's Inhibit
        bool portalWallpaper = true;    // the portal's Wallpaper
        uint32_t wallpaperResponse = 0; // 0 done, 1 the user cancelled, 2 failed
    };

    // The folder is the test's scratch folder; the bus itself listens on an abstract socket, which
    // leaves no file (a path in a test's folder would be too long for a socket's name).
    FakeDesktopBus(const std::string& folder, Services offered) : services(offered) {
        (void)folder;
        // The process id keeps parallel test programs apart, and the counter keeps apart several
        // buses made in one process.
        static int s_buses = 0;
        const std::string wanted =
            "unix:abstract=qm-test-bus-" + std::to_string(getpid()) + "-" + std::to_string(++s_buses);
        // The daemon writes its address into this pipe. The descriptor stays open across exec, so
        // its number can be passed as an argument.
        int ends[2];
        if (pipe(ends) != 0) {
            return;
        }
        daemon = fork();
        if (daemon == 0) {
            close(ends[0]);
            // Its notes on what a test's session cannot give it (a higher file limit) are no concern.
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDERR_FILENO);
            const std::string addressArgument = "--address=" + wanted;
            const std::string printArgument = "--print-address=" + std::to_string(ends[1]);
            execlp("dbus-daemon", "dbus-daemon", "--config-file=/usr/share/dbus-1/session.conf", "--nofork",
                   "--nopidfile", "--nosyslog", addressArgument.c_str(), printArgument.c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        // The parent has to drop its own write end: while it is open, the read below would never
        // see end of file if the daemon failed to start, and would block for good.
        close(ends[1]);
        // The daemon prints its full address once it listens.
        std::string address;
        char c = 0;
        // Reads single bytes up to the newline. When exec fails the pipe closes with nothing
        // written, and the empty address ends the construction.
        while (read(ends[0], &c, 1) == 1 && c != '\n') {
            address += c;
        }
        close(ends[0]);
        if (address.empty()) {
            return;
        }
        environment.Set(address);
        Platform::ReconnectDesktopSession();
        DBusError error;
        dbus_error_init(&error);
        // A private connection is not shared with other users of libdbus in this process, so the
        // program's own connection and this one stay separate clients of the bus.
        connection = dbus_connection_open_private(address.c_str(), &error);
        if (connection == nullptr || !dbus_bus_register(connection, &error)) {
            dbus_error_free(&error);
            return;
        }
        if (services.screenSaver) {
            dbus_bus_request_name(connection, "org.freedesktop.ScreenSaver", DBUS_NAME_FLAG_DO_NOT_QUEUE, nullptr);
        }
        if (services.portalInhibit || services.portalWallpaper) {
            dbus_bus_request_name(connection, "org.freedesktop.portal.Desktop", DBUS_NAME_FLAG_DO_NOT_QUEUE, nullptr);
        }
        // Started last, when the names are already requested, so a test that calls a service right
        // after construction finds its owner on the bus.
        serving = std::thread([this] { Serve(); });
    }

    ~FakeDesktopBus() {
        Platform::ReconnectDesktopSession();
        stop.store(true);
        // The thread must have ended before the connection it reads from is closed. It is not
        // joinable when the constructor returned early.
        if (serving.joinable()) {
            serving.join();
        }
        if (connection != nullptr) {
            // libdbus requires a private connection to be closed before its last reference goes.
            dbus_connection_close(connection);
            dbus_connection_unref(connection);
        }
        if (daemon > 0) {
            // The check above matters because the id is -1 when no daemon was forked, and kill
            // with -1 would signal every process it may reach. Waiting afterwards reaps the child.
            kill(daemon, SIGTERM);
            waitpid(daemon, nullptr, 0);
        }
    }

    // True only when the constructor got through all its steps, since each early return leaves the
    // thread unstarted.
    bool IsServing() const { return serving.joinable(); }

    // The calls the services took, one line each: the method and its arguments.
    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
    // Waits up to two seconds for that many calls.
    std::vector<std::string> WaitForCalls(size_t count) {
        // 200 rounds of 10 ms. When the time runs out, the calls noted so far are returned, so the
        // caller must check the count.
        for (int i = 0; i < 200 && Calls().size() < count; ++i) {
            usleep(10000);
        }
        return Calls();
    }

private:
    // The values of a message as text: strings and paths as they are, numbers in decimal, a{sv} as
    // key=value pairs, all separated by '|'.
    static std::string Values(DBusMessageIter& values) {
        std::string text;
        bool first = true;
        do {
            const int type = dbus_message_iter_get_arg_type(&values);
            std::string value;
            if (type == DBUS_TYPE_STRING || type == DBUS_TYPE_OBJECT_PATH) {
                const char* s = nullptr;
                dbus_message_iter_get_basic(&values, &s);
                value = s;
            } else if (type == DBUS_TYPE_UINT32) {
                dbus_uint32_t n = 0;
                dbus_message_iter_get_basic(&values, &n);
                value = std::to_string(n);
            } else if (type == DBUS_TYPE_BOOLEAN) {
                dbus_bool_t b = FALSE;
                dbus_message_iter_get_basic(&values, &b);
                value = b ? "true" : "false";
            } else if (type == DBUS_TYPE_ARRAY || type == DBUS_TYPE_DICT_ENTRY || type == DBUS_TYPE_VARIANT) {
                DBusMessageIter inner;
                dbus_message_iter_recurse(&values, &inner);
                if (dbus_message_iter_get_arg_type(&inner) != DBUS_TYPE_INVALID) {
                    // Containers are flattened by recursion; an empty one gives empty text.
                    value = Values(inner);
                }
                if (type == DBUS_TYPE_DICT_ENTRY) {
                    // An entry arrives here as key|value. Only the first bar is replaced, so
                    // handle_token|t7 becomes handle_token=t7 and bars within a nested value stay.
                    const size_t bar = value.find('|');
                    if (bar != std::string::npos) {
                        value[bar] = '=';
                    }
                }
            } else if (type == DBUS_TYPE_INVALID) {
                break;
            }
            // A type not handled above adds an empty field, which keeps the later values in their
            // places.
            text += (first ? "" : "|") + value;
            first = false;
        } while (dbus_message_iter_next(&values));
        return text;
    }

    // Picks one value out of the text that Values makes. In x|handle_token=t7|a=b the key is found
    // at 2, the value starts at 2 + 12 + 1 = 15 and the next bar is at 17, which gives t7. For the
    // last pair no bar is found, and substr cuts the oversized length at the end of the text.
    static std::string Option(const std::string& values, const std::string& key) {
        const size_t at = values.find(key + "=");
        if (at == std::string::npos) {
            return {};
        }
        const size_t start = at + key.size() + 1;
        return values.substr(start, values.find('|', start) - start);
    }

    void Note(std::string call) {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(std::move(call));
    }

    // The value is passed by address, as libdbus wants it; for a path that is the address of the
    // char pointer. DBUS_TYPE_INVALID makes a reply without arguments. Sending only queues the
    // message and takes its own reference, so this one is released here.
    void Reply(DBusMessage* call, int type, const void* value) {
        DBusMessage* reply = dbus_message_new_method_return(call);
        if (type != DBUS_TYPE_INVALID) {
            dbus_message_append_args(reply, type, value, DBUS_TYPE_INVALID);
        }
        dbus_connection_send(connection, reply, nullptr);
        dbus_message_unref(reply);
    }

    // An error reply lets a blocking caller go on at once rather than wait for its timeout.
    void Refuse(DBusMessage* call) {
        DBusMessage* reply = dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_METHOD, "not offered here");
        dbus_connection_send(connection, reply, nullptr);
        dbus_message_unref(reply);
    }

    void Handle(DBusMessage* call) {
        // These getters return null for a header field the message lacks, which a std::string must
        // not be built from.
        const std::string interface = dbus_message_get_interface(call) ? dbus_message_get_interface(call) : "";
        const std::string member = dbus_message_get_member(call) ? dbus_message_get_member(call) : "";
        const std::string path = dbus_message_get_path(call) ? dbus_message_get_path(call) : "";
        DBusMessageIter values;
        const std::string arguments = dbus_message_iter_init(call, &values) ? Values(values) : "";
        if (interface == "org.freedesktop.ScreenSaver" && member == "Inhibit" && services.screenSaver) {
            // Each branch notes the call before replying, so a caller that has its answer already
            // finds the call in the list.
            Note("Inhibit " + arguments);
            // Counted up before use, so the first cookie is 1 and not 0. The portal handles below
            // draw on the same counter, which only the serving thread touches.
            const dbus_uint32_t cookie = ++cookies;
            Reply(call, DBUS_TYPE_UINT32, &cookie);
        } else if (interface == "org.freedesktop.ScreenSaver" && member == "UnInhibit" && services.screenSaver) {
            Note("UnInhibit " + arguments);
            Reply(call, DBUS_TYPE_INVALID, nullptr);
        } else if (interface == "org.freedesktop.portal.Inhibit" && member == "Inhibit" && services.portalInhibit) {
            Note("PortalInhibit " + arguments);
            const std::string handle =
                "/org/freedesktop/portal/desktop/request/test/inhibit" + std::to_string(++cookies);
            const char* text = handle.c_str();
            Reply(call, DBUS_TYPE_OBJECT_PATH, &text);
        } else if (interface == "org.freedesktop.portal.Request" && member == "Close") {
            // Close carries no arguments; the object path tells which request is meant.
            Note("Close " + path);
            Reply(call, DBUS_TYPE_INVALID, nullptr);
        } else if (interface == "org.freedesktop.portal.Wallpaper" && member == "SetWallpaperURI" &&
                   services.portalWallpaper) {
            Note("SetWallpaperURI " + arguments);
            // The portal forms a request's path from the caller's unique name and its token, so
            // the caller can listen for the response before the reply arrives. The name :1.5 loses
            // its colon and becomes 1_5, and with the token t7 the path ends in request/1_5/t7.
            std::string sender = dbus_message_get_sender(call);
            sender.erase(0, 1);
            for (char& c : sender) {
                c = c == '.' ? '_' : c;
            }
            const std::string handle =
                "/org/freedesktop/portal/desktop/request/" + sender + "/" + Option(arguments, "handle_token");
            const char* text = handle.c_str();
            Reply(call, DBUS_TYPE_OBJECT_PATH, &text);
            // The user's answer in the desktop's preview comes later, as the request's signal.
            DBusMessage* response =
                dbus_message_new_signal(handle.c_str(), "org.freedesktop.portal.Request", "Response");
            // Addressed to the caller alone rather than broadcast.
            dbus_message_set_destination(response, dbus_message_get_sender(call));
            DBusMessageIter into;
            DBusMessageIter results;
            dbus_message_iter_init_append(response, &into);
            const dbus_uint32_t code = services.wallpaperResponse;
            dbus_message_iter_append_basic(&into, DBUS_TYPE_UINT32, &code);
            // The signal's arguments are a code and a dictionary. The dictionary is opened and
            // closed even though it is empty, so that the signature is complete.
            dbus_message_iter_open_container(&into, DBUS_TYPE_ARRAY, "{sv}", &results);
            dbus_message_iter_close_container(&into, &results);
            dbus_connection_send(connection, response, nullptr);
            dbus_message_unref(response);
        } else {
            Refuse(call);
        }
    }

    void Serve() {
        // The wait of at most 20 ms bounds how long the destructor's join takes once the flag is
        // set. The call returns false when the bus has disconnected, which also ends the loop.
        while (!stop.load() && dbus_connection_read_write(connection, 20)) {
            while (DBusMessage* message = dbus_connection_pop_message(connection)) {
                // Signals and replies that the bus sends to this connection are dropped
                // unanswered.
                if (dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_CALL) {
                    Handle(message);
                }
                dbus_message_unref(message);
            }
            // Writes out the queued replies before the next wait.
            dbus_connection_flush(connection);
        }
    }

    Services services;
    pid_t daemon = -1;
    ScopedEnvironment environment{"DBUS_SESSION_BUS_ADDRESS"};
    DBusConnection* connection = nullptr;
    std::thread serving;
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::vector<std::string> calls;
    uint32_t cookies = 0;
};
