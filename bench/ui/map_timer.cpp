// Times a program from its start to the first map of its window, measured from outside.
//
// Usage: map_timer [--close-after SECONDS] TITLE PROGRAM [ARGUMENTS...]
//
// Subscribes to SubstructureNotify on the root window before it starts PROGRAM, so no map can
// be missed, then waits for the first MapNotify of a window whose _NET_WM_NAME (or WM_NAME) is
// TITLE. Meant for an X server without a window manager, where a top-level window is a child
// of the root and its MapNotify reaches the root's listeners. Prints the time in milliseconds
// on standard output. Without --close-after the program is then terminated; with it, the
// window is asked to close (WM_DELETE_WINDOW) that many seconds after the map, so that the
// program ends normally and a wrapper such as /usr/bin/time sees its whole run.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kMapTimeout = std::chrono::seconds(60);
constexpr auto kExitTimeout = std::chrono::seconds(20);

struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeDeleter>;

xcb_atom_t Atom(xcb_connection_t* connection, std::string_view name) {
    const ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()),
        nullptr));
    return reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::optional<std::string> TextProperty(xcb_connection_t* connection, xcb_window_t window,
                                        xcb_atom_t property, xcb_atom_t type) {
    const ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 256), nullptr));
    if (reply == nullptr || reply->type == XCB_ATOM_NONE || reply->format != 8) {
        return std::nullopt;
    }
    const auto* text = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return std::string(text, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

struct Atoms {
    xcb_atom_t netWmName;
    xcb_atom_t utf8String;
    xcb_atom_t wmProtocols;
    xcb_atom_t wmDeleteWindow;
};

bool HasTitle(xcb_connection_t* connection, const Atoms& atoms, xcb_window_t window,
              std::string_view title) {
    std::optional<std::string> name =
        TextProperty(connection, window, atoms.netWmName, atoms.utf8String);
    if (!name) {
        name = TextProperty(connection, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
    }
    return name && *name == title;
}

// Waits for the next event up to the deadline; nullptr when the deadline passed.
ReplyPtr<xcb_generic_event_t> NextEvent(xcb_connection_t* connection, Clock::time_point deadline) {
    while (true) {
        if (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            return ReplyPtr<xcb_generic_event_t>(event);
        }
        if (xcb_connection_has_error(connection) != 0) {
            return nullptr;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return nullptr;
        }
        pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&descriptor, 1, static_cast<int>(left.count()));
    }
}

void SendDelete(xcb_connection_t* connection, const Atoms& atoms, xcb_window_t window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atoms.wmProtocols;
    message.data.data32[0] = atoms.wmDeleteWindow;
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

// Waits for the child to end, killing it after the timeout; its exit status, or -1.
int Reap(pid_t child, std::chrono::seconds timeout) {
    const auto deadline = Clock::now() + timeout;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int Usage() {
    std::fputs("usage: map_timer [--close-after SECONDS] TITLE PROGRAM [ARGUMENTS...]\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    int next = 1;
    std::optional<double> closeAfter;
    if (next < argc && std::strcmp(argv[next], "--close-after") == 0) {
        if (next + 1 >= argc) {
            return Usage();
        }
        closeAfter = std::strtod(argv[next + 1], nullptr);
        next += 2;
    }
    if (argc - next < 2) {
        return Usage();
    }
    const std::string_view title = argv[next];
    char** program = argv + next + 1;

    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection) != 0) {
        std::fputs("map_timer: cannot connect to the X server (is DISPLAY set?)\n", stderr);
        return 2;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber; ++i) {
        xcb_screen_next(&screens);
    }
    const xcb_window_t root = screens.data->root;
    const Atoms atoms{Atom(connection, "_NET_WM_NAME"), Atom(connection, "UTF8_STRING"),
                      Atom(connection, "WM_PROTOCOLS"), Atom(connection, "WM_DELETE_WINDOW")};
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Checked, and waited for, so that the subscription is in force before the program starts.
    if (ReplyPtr<xcb_generic_error_t> error(xcb_request_check(
            connection,
            xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask)));
        error != nullptr) {
        std::fputs("map_timer: cannot listen on the root window\n", stderr);
        return 2;
    }

    pid_t child = 0;
    const Clock::time_point start = Clock::now();
    if (posix_spawnp(&child, program[0], nullptr, nullptr, program, environ) != 0) {
        std::fprintf(stderr, "map_timer: cannot start %s\n", program[0]);
        return 2;
    }

    const auto deadline = start + kMapTimeout;
    std::optional<xcb_window_t> mapped;
    Clock::time_point mappedAt;
    while (!mapped) {
        ReplyPtr<xcb_generic_event_t> event = NextEvent(connection, deadline);
        if (event == nullptr) {
            std::fprintf(stderr, "map_timer: no window titled '%.*s' was mapped\n",
                         static_cast<int>(title.size()), title.data());
            kill(child, SIGKILL);
            Reap(child, kExitTimeout);
            return 1;
        }
        if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY) {
            continue;
        }
        const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
        const Clock::time_point seen = Clock::now();
        if (HasTitle(connection, atoms, map->window, title)) {
            mapped = map->window;
            mappedAt = seen;
        }
    }
    const double milliseconds = std::chrono::duration<double, std::milli>(mappedAt - start).count();
    std::printf("%.3f\n", milliseconds);
    std::fflush(stdout);

    int status = 0;
    if (closeAfter) {
        std::this_thread::sleep_for(std::chrono::duration<double>(*closeAfter));
        SendDelete(connection, atoms, *mapped);
        status = Reap(child, kExitTimeout);
    } else {
        kill(child, SIGTERM);
        Reap(child, kExitTimeout);
    }
    xcb_disconnect(connection);
    if (status != 0) {
        std::fprintf(stderr, "map_timer: %s did not end cleanly when closed\n", program[0]);
        return 1;
    }
    return 0;
}
