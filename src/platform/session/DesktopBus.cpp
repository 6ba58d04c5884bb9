// The session bus through libdbus: one private connection, calls that wait briefly for their reply, and
// signals waited for by path, read when the message loop polls.
#include "platform/session/DesktopBusLocal.h"

#include "platform/system/Diagnostics.h"
#include "platform/window/Window.h"

#include <dbus/dbus.h>

#include <cstdlib>
#include <sys/stat.h>

namespace Platform::DesktopBus {

namespace {

// CallMethod, UniqueName and AwaitSignal all go through Connection, so whichever runs first opens
// the bus. Outgoing values are packed into a libdbus message by AppendArguments, and the first
// value of a reply or a signal comes back through ReadFirst. AwaitSignal adds an entry to s_waits;
// Poll removes it when its signal arrives, CancelSignal removes it silently, and Disconnect ends
// it through its gone handler. A signal that arrives while CallMethod blocks stays in libdbus's
// queue until the next Poll, so handlers for heard signals run from Poll and not inside a call.
DBusConnection* s_connection = nullptr;
// Set before the first attempt, so a session without a bus costs one attempt and one log line, and
// later calls get null at once. Disconnect clears it to allow another attempt.
bool s_tried = false;

// One awaited signal. Path, interface and member are what Poll compares; rule is the exact match
// text given to the bus, kept because the same text is needed to remove it. An entry leaves
// s_waits before either handler is called, so it runs at most one of them.
struct Wait {
    std::string path;
    std::string interface;
    std::string member;
    std::string rule;
    std::function<void(uint32_t)> heard;
    std::function<void()> gone;
};
std::vector<Wait> s_waits;

// The session bus's address: as the environment names it, else the socket a user session keeps in the
// runtime folder. Never the bus's own start-up on demand, which would run a helper program.
std::string SessionAddress() {
    if (const char* named = std::getenv("DBUS_SESSION_BUS_ADDRESS"); named != nullptr && *named != '\0') {
        return named;
    }
    // Only an absolute runtime folder counts, and the file must really be a socket:
    // "/run/user/1000" gives "unix:path=/run/user/1000/bus" when that socket exists. Otherwise the
    // empty result tells Connection there is no bus.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/') {
        const std::string socket = std::string(runtime) + "/bus";
        struct stat info {};
        if (stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) {
            return "unix:path=" + socket;
        }
    }
    return {};
}

// Returns the open connection, opening it if needed, or null. The pointer stays owned by this
// file, so callers must not unref it.
DBusConnection* Connection() {
    // A dead connection is cleared first, which also resets s_tried so that the code below can
    // connect again. Disconnect runs the gone handlers, and one of them may already have
    // reconnected by using the bus; the next check then returns that connection.
    if (s_connection != nullptr && !dbus_connection_get_is_connected(s_connection)) {
        Disconnect();
    }
    if (s_connection != nullptr || s_tried) {
        return s_connection;
    }
    s_tried = true;
    const std::string address = SessionAddress();
    if (address.empty()) {
        Logf("DesktopBus::Connection: no session bus");
        return nullptr;
    }
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* connection = dbus_connection_open_private(address.c_str(), &error);
    // Registering gives the connection its unique name, without which the bus accepts no other
    // calls. If it fails, the connection exists but is of no use, so it is closed as well as
    // unreferenced, as libdbus requires for a private one.
    if (connection == nullptr || !dbus_bus_register(connection, &error)) {
        Logf("DesktopBus::Connection: the session bus cannot be reached: %s",
             error.message != nullptr ? error.message : "");
        dbus_error_free(&error);
        if (connection != nullptr) {
            dbus_connection_close(connection);
            dbus_connection_unref(connection);
        }
        return nullptr;
    }
    // A bus that goes away is a failed call, never the program's end.
    dbus_connection_set_exit_on_disconnect(connection, FALSE);
    // Stored only after registration succeeded, so a non-null s_connection has been registered.
    // Poll is hooked up at the same point, since there is nothing to read before.
    s_connection = connection;
    SetSystemEventPoll(&Poll);
    return s_connection;
}

// Writes an a{sv} array: each option becomes a dictionary entry holding its key and a variant of
// signature "s" or "b". For example, key "show-preview" with a true flag becomes the string and a
// variant holding a boolean. An empty list still writes an empty array, which keeps the call's
// signature intact. On false the message is left half built and must be dropped, as CallMethod
// does.
bool AppendOptions(DBusMessageIter& into, const std::vector<Option>& options) {
    DBusMessageIter dictionary;
    if (!dbus_message_iter_open_container(&into, DBUS_TYPE_ARRAY, "{sv}", &dictionary)) {
        return false;
    }
    for (const Option& option : options) {
        DBusMessageIter entry;
        DBusMessageIter value;
        const char* key = option.key.c_str();
        const bool text = option.kind == Option::Kind::Text;
        const char* textValue = option.text.c_str();
        // libdbus reads a boolean as a 32-bit dbus_bool_t through the pointer it is given, so the
        // address of a C++ bool would not do.
        const dbus_bool_t flag = option.flag ? TRUE : FALSE;
        if (!dbus_message_iter_open_container(&dictionary, DBUS_TYPE_DICT_ENTRY, nullptr, &entry) ||
            !dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key) ||
            !dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, text ? "s" : "b", &value) ||
            !(text ? dbus_message_iter_append_basic(&value, DBUS_TYPE_STRING, &textValue)
                   : dbus_message_iter_append_basic(&value, DBUS_TYPE_BOOLEAN, &flag)) ||
            !dbus_message_iter_close_container(&entry, &value) ||
            !dbus_message_iter_close_container(&dictionary, &entry)) {
            return false;
        }
    }
    return dbus_message_iter_close_container(&into, &dictionary);
}

// Appends in list order, which has to match the method's signature. For strings and object paths
// libdbus takes the address of a char pointer, hence the local copies whose address can be passed.
bool AppendArguments(DBusMessage* message, const std::vector<Argument>& arguments) {
    DBusMessageIter into;
    dbus_message_iter_init_append(message, &into);
    for (const Argument& argument : arguments) {
        const char* text = argument.text.c_str();
        const dbus_uint32_t number = argument.number;
        bool appended = false;
        switch (argument.kind) {
        case Argument::Kind::Text:
            appended = dbus_message_iter_append_basic(&into, DBUS_TYPE_STRING, &text);
            break;
        case Argument::Kind::ObjectPath:
            appended = dbus_message_iter_append_basic(&into, DBUS_TYPE_OBJECT_PATH, &text);
            break;
        case Argument::Kind::Unsigned:
            appended = dbus_message_iter_append_basic(&into, DBUS_TYPE_UINT32, &number);
            break;
        case Argument::Kind::Options:
            appended = AppendOptions(into, argument.options);
            break;
        }
        if (!appended) {
            return false;
        }
    }
    return true;
}

// The first value of a message when it is a u or an o.
void ReadFirst(DBusMessage* message, uint32_t& number, std::string& path) {
    DBusMessageIter values;
    if (!dbus_message_iter_init(message, &values)) {
        return;
    }
    const int type = dbus_message_iter_get_arg_type(&values);
    if (type == DBUS_TYPE_UINT32) {
        dbus_uint32_t value = 0;
        dbus_message_iter_get_basic(&values, &value);
        number = value;
    } else if (type == DBUS_TYPE_OBJECT_PATH) {
        const char* value = nullptr;
        dbus_message_iter_get_basic(&values, &value);
        path = value != nullptr ? value : "";
    }
}

void DropWaits() {
    // The list is emptied before any handler runs, so a gone handler may call AwaitSignal or
    // CancelSignal without disturbing this loop, and a wait it adds is not dropped along with the
    // old ones.
    std::vector<Wait> waits = std::move(s_waits);
    s_waits.clear();
    for (Wait& wait : waits) {
        if (wait.gone) {
            wait.gone();
        }
    }
}

} // namespace

// Blocks the caller until the reply, an error or the timeout. Without a connection the reply keeps
// its default kind, NoBus.
Reply CallMethod(const Call& call, int timeoutMs) {
    Reply reply;
    DBusConnection* connection = Connection();
    if (connection == nullptr) {
        return reply;
    }
    DBusMessage* message = dbus_message_new_method_call(call.destination.c_str(), call.path.c_str(),
                                                        call.interface.c_str(), call.method.c_str());
    if (message == nullptr || !AppendArguments(message, call.arguments)) {
        if (message != nullptr) {
            dbus_message_unref(message);
        }
        reply.kind = Reply::Kind::Error;
        reply.error = "the call could not be put together";
        return reply;
    }
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* answer = dbus_connection_send_with_reply_and_block(connection, message, timeoutMs, &error);
    dbus_message_unref(message);
    if (answer == nullptr) {
        // The name is copied because dbus_error_free releases the text. Errors saying that the
        // service, object, interface or method does not exist become NoService, so a caller can
        // tell a missing feature from a call that failed; a timeout is an Error.
        const std::string name = error.name != nullptr ? error.name : "";
        reply.kind = name == DBUS_ERROR_SERVICE_UNKNOWN || name == DBUS_ERROR_UNKNOWN_METHOD ||
                             name == DBUS_ERROR_UNKNOWN_INTERFACE || name == DBUS_ERROR_UNKNOWN_OBJECT ||
                             name == DBUS_ERROR_NAME_HAS_NO_OWNER
                         ? Reply::Kind::NoService
                         : Reply::Kind::Error;
        reply.error = name + ": " + (error.message != nullptr ? error.message : "");
        dbus_error_free(&error);
        return reply;
    }
    reply.kind = Reply::Kind::Ok;
    ReadFirst(answer, reply.number, reply.path);
    dbus_message_unref(answer);
    return reply;
}

std::string UniqueName() {
    DBusConnection* connection = Connection();
    const char* name = connection != nullptr ? dbus_bus_get_unique_name(connection) : nullptr;
    return name != nullptr ? name : "";
}

// Without a bus, gone is called before this returns, so the caller must be ready for that.
// Otherwise the wait is good for one signal.
void AwaitSignal(const std::string& path, const std::string& interface, const std::string& member,
                 std::function<void(uint32_t first)> heard, std::function<void()> gone) {
    DBusConnection* connection = Connection();
    if (connection == nullptr) {
        if (gone) {
            gone();
        }
        return;
    }
    Wait wait{path, interface, member, {}, std::move(heard), std::move(gone)};
    wait.rule = "type='signal',interface='" + interface + "',member='" + member + "',path='" + path + "'";
    // Without an error to wait for, the rule goes to the bus at once and holds before any reply.
    dbus_bus_add_match(connection, wait.rule.c_str(), nullptr);
    s_waits.push_back(std::move(wait));
}

// Removes the first wait on that path and does nothing when there is none, so it may be called
// after the signal was already heard.
void CancelSignal(const std::string& path) {
    for (size_t i = 0; i < s_waits.size(); ++i) {
        if (s_waits[i].path == path) {
            if (s_connection != nullptr) {
                dbus_bus_remove_match(s_connection, s_waits[i].rule.c_str(), nullptr);
            }
            s_waits.erase(s_waits.begin() + std::ptrdiff_t(i));
            return;
        }
    }
}

void Poll() {
    if (s_connection == nullptr) {
        return;
    }
    // The zero timeout makes this read and write only what is possible right now, so the message
    // loop is never held up.
    if (!dbus_connection_read_write(s_connection, 0) || !dbus_connection_get_is_connected(s_connection)) {
        Logf("DesktopBus::Poll: the session bus went away");
        Disconnect();
        return;
    }
    while (DBusMessage* message = dbus_connection_pop_message(s_connection)) {
        if (dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_SIGNAL) {
            const char* path = dbus_message_get_path(message);
            for (size_t i = 0; i < s_waits.size(); ++i) {
                const Wait& wait = s_waits[i];
                if (path != nullptr && wait.path == path &&
                    dbus_message_is_signal(message, wait.interface.c_str(), wait.member.c_str())) {
                    uint32_t number = 0;
                    std::string ignored;
                    ReadFirst(message, number, ignored);
                    // The entry is moved out and erased before its handler runs, because the
                    // handler may add or cancel waits and so shift or reallocate s_waits. For the
                    // same reason the search ends after this one match.
                    Wait heard = std::move(s_waits[i]);
                    s_waits.erase(s_waits.begin() + std::ptrdiff_t(i));
                    dbus_bus_remove_match(s_connection, heard.rule.c_str(), nullptr);
                    if (heard.heard) {
                        heard.heard(number);
                    }
                    break;
                }
            }
        }
        // Released before the check below, so the message is freed even when a handler has called
        // Disconnect.
        dbus_message_unref(message);
        if (s_connection == nullptr) {
            return; // a handler let the bus go
        }
    }
}

void Disconnect() {
    if (s_connection != nullptr) {
        dbus_connection_close(s_connection);
        dbus_connection_unref(s_connection);
        // The connection and s_tried are reset before DropWaits, so a gone handler that uses the
        // bus again starts a fresh connection instead of touching the closed one.
        s_connection = nullptr;
    }
    s_tried = false;
    DropWaits();
}

} // namespace Platform::DesktopBus
