// The clock of bench/startup.sh:
//
//   ombrelux-startup-watch PROGRAM [ARGUMENT...]
//
// starts PROGRAM on the X display of $DISPLAY and prints the microseconds
// from its start until the X server mapped its first top-level window (one
// whose _NET_WM_PID is the program's process id), a tab and the window's
// title. The program is then killed. Exit status 0 with that line on standard
// output, 1 when the program ended or mapped nothing within 30 seconds, 2 when
// the watch could not begin.

#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

extern char** environ;

namespace {

using TClock = std::chrono::steady_clock;

constexpr auto TimeLimit = std::chrono::seconds(30);

template <typename T>
using TReply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    const TReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::string WindowTitle(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t nameAtom, xcb_atom_t utf8Atom) {
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, nameAtom, utf8Atom, 0, 256);
    const TReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (!reply || reply->format != 8) return {};
    return {static_cast<const char*>(xcb_get_property_value(reply.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
}

std::optional<std::uint32_t> WindowPid(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t pidAtom) {
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1);
    const TReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4) return std::nullopt;
    std::uint32_t pid;
    std::memcpy(&pid, xcb_get_property_value(reply.get()), sizeof pid);
    return pid;
}

bool Ended(pid_t pid) {
    int status;
    return waitpid(pid, &status, WNOHANG) == pid;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM [ARGUMENT...]\n", argv[0]);
        return 2;
    }
    // A connection that fails is tried again a few times: the clock has not
    // started yet.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    for (int attempt = 1; xcb_connection_has_error(connection) && attempt < 20; ++attempt) {
        xcb_disconnect(connection);
        usleep(50'000);
        connection = xcb_connect(nullptr, nullptr);
    }
    if (const int error = xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "cannot open the X display (xcb error %d)\n", error);
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t pidAtom = Atom(connection, "_NET_WM_PID");
    const xcb_atom_t nameAtom = Atom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8Atom = Atom(connection, "UTF8_STRING");
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Checked, so the server listens before the program starts.
    if (xcb_generic_error_t* error =
            xcb_request_check(connection, xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask))) {
        std::free(error);
        std::fprintf(stderr, "cannot watch the root window\n");
        return 2;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, xcb_get_file_descriptor(connection));
    pid_t pid;
    const TClock::time_point start = TClock::now();
    const int spawned = posix_spawnp(&pid, argv[1], &actions, nullptr, argv + 1, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", argv[1], std::strerror(spawned));
        return 2;
    }

    std::optional<TClock::time_point> mapped;
    xcb_window_t window = XCB_NONE;
    bool ended = false;
    pollfd watched{xcb_get_file_descriptor(connection), POLLIN, 0};
    while (!mapped && !ended && TClock::now() - start < TimeLimit) {
        xcb_generic_event_t* event = xcb_poll_for_event(connection);
        if (event == nullptr) {
            if (xcb_connection_has_error(connection)) break;
            poll(&watched, 1, 100);
            ended = Ended(pid);
            continue;
        }
        const TClock::time_point received = TClock::now();
        switch (event->response_type & 0x7F) {
        case XCB_CREATE_NOTIFY: {
            // Without a window manager the root window sees its children
            // mapped; a manager maps a window only once it has put it into a
            // frame of its own, so every new window is also watched itself.
            const auto* created = reinterpret_cast<const xcb_create_notify_event_t*>(event);
            const std::uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(connection, created->window, XCB_CW_EVENT_MASK, &structure);
            xcb_flush(connection);
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            const bool topLevel = map->event == root || map->event == map->window;
            if (topLevel && WindowPid(connection, map->window, pidAtom) == static_cast<std::uint32_t>(pid)) {
                mapped = received;
                window = map->window;
            }
            break;
        }
        default:
            break;
        }
        std::free(event);
    }

    const std::string title = mapped ? WindowTitle(connection, window, nameAtom, utf8Atom) : std::string();
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    xcb_disconnect(connection);
    if (!mapped) {
        std::fprintf(stderr, "%s %s\n", argv[1], ended ? "ended before it mapped a window" : "mapped no window in time");
        return 1;
    }
    std::printf("%lld\t%s\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(*mapped - start).count()),
                title.c_str());
    return 0;
}
