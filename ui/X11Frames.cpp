/*
 * Keeps Qt's idea of where each top-level window stands in step with the X server under a
 * reparenting window manager, and reads the frame a window manager gives a window. FrameFollower
 * is a native event filter on Qt's own xcb connection. When one of the program's windows is put in
 * a frame, it starts watching that frame and records it in a map from frame to window. After each
 * move of a known frame, it reads the window's place back from the server and sends it to the
 * window. FrameExtents stands apart: it reads _NET_FRAME_EXTENTS, and if that is unset it asks the
 * window manager and waits briefly for the answer.
 */
#include "ui/X11Frames.h"

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

namespace {

// xcb replies are allocated by libxcb with malloc and belong to the caller, so each one is held
// with std::free as its deleter.
template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

class FrameFollower : public QAbstractNativeEventFilter {
public:
    explicit FrameFollower(xcb_connection_t* connection) : connection_(connection) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // Masking off the high bit, which marks events sent with SendEvent, matches synthetic
        // events as well as the server's own.
        switch (event->response_type & 0x7F) {
        case XCB_REPARENT_NOTIFY: {
            const auto* reparent = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
            // Reparents of windows that are not the program's top-levels are ignored.
            if (!IsOurTopLevel(reparent->window)) break;
            Follow(reparent->parent, reparent->window);
            Tell(reparent->window);
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            // A frame moved (or the window in it was configured): the window
            // learns where it now stands.
            const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            // The lookup is by frame id, so the synthetic ConfigureNotify that Tell sends to the
            // window itself finds no entry here and is not echoed back.
            if (const auto frame = frames_.find(configure->window); frame != frames_.end())
                Tell(frame->second);
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            // The count excludes frames being mapped; a window already inside a known frame is
            // told its place as it appears.
            if (frames_.count(map->window) == 0 && IsFramed(map->window)) Tell(map->window);
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto* destroy = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
            // A destroyed frame loses its entry, and a destroyed window loses every entry that
            // names it.
            frames_.erase(destroy->window);
            for (auto frame = frames_.begin(); frame != frames_.end();)
                frame = frame->second == destroy->window ? frames_.erase(frame) : std::next(frame);
            break;
        }
        default:
            break;
        }
        return false; // Qt handles every event as usual
    }

private:
    // The handle() test comes first because QWindow::winId() would create a platform window for
    // one that has none.
    static bool IsOurTopLevel(xcb_window_t id) {
        for (QWindow* window : QGuiApplication::topLevelWindows())
            if (window->handle() && window->winId() == id) return true;
        return false;
    }

    bool IsFramed(xcb_window_t id) const {
        for (const auto& [frame, window] : frames_)
            if (window == id) return true;
        return false;
    }

    // Moves of `frame` are reported from now on; a window put back on the
    // root window has no frame.
    void Follow(xcb_window_t frame, xcb_window_t window) {
        // Each window keeps at most one frame entry; any earlier frame is forgotten before the new
        // parent is recorded.
        for (auto old = frames_.begin(); old != frames_.end();)
            old = old->second == window ? frames_.erase(old) : std::next(old);
        const Owned<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr),
            &std::free);
        // A failed geometry request also leaves the window unfollowed, with its old entry already
        // gone.
        if (!geometry || frame == geometry->root) return;
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        // X event masks are per client, so this selects StructureNotify on the frame for this
        // connection only and leaves the window manager's selection alone.
        xcb_change_window_attributes(connection_, frame, XCB_CW_EVENT_MASK, &mask);
        frames_[frame] = window;
    }

    // Sends `window` the place the X server has it at, in the event a
    // window manager sends when it moves a frame (which Qt takes as the
    // truth, in screen coordinates).
    void Tell(xcb_window_t window) {
        const Owned<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr),
            &std::free);
        if (!geometry) return;
        // Translating the window's origin to the root gives its absolute place. For example, a
        // window at (4,24) inside a frame at (100,50) yields (104,74).
        const Owned<xcb_translate_coordinates_reply_t> place(
            xcb_translate_coordinates_reply(
                connection_, xcb_translate_coordinates(connection_, window, geometry->root, 0, 0),
                nullptr),
            &std::free);
        if (!place) return;
        xcb_configure_notify_event_t told{};
        told.response_type = XCB_CONFIGURE_NOTIFY;
        told.event = window;
        told.window = window;
        told.above_sibling = XCB_NONE;
        told.x = place->dst_x;
        told.y = place->dst_y;
        told.width = geometry->width;
        told.height = geometry->height;
        told.border_width = geometry->border_width;
        // The flush sends the event now rather than at Qt's next flush.
        xcb_send_event(connection_, false, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&told));
        xcb_flush(connection_);
    }

    xcb_connection_t* connection_;
    std::map<xcb_window_t, xcb_window_t> frames_; // frame -> our window in it
};

} // namespace

void FollowWindowFrames() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // On any platform other than X11, no filter is installed.
    if (!x11 || !x11->connection()) return;
    // The filter is static, so it is built on the first call and lives as long as the program.
    static FrameFollower follower(x11->connection());
    qGuiApp->installNativeEventFilter(&follower);
}

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const Owned<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, false, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The four numbers of _NET_FRAME_EXTENTS on `window`, once the window
// manager has set them.
std::optional<QMargins> ReadExtents(xcb_connection_t* connection, xcb_window_t window,
                                    xcb_atom_t extents) {
    const Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            connection,
            xcb_get_property(connection, false, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr),
        &std::free);
    // Anything other than four 32-bit values (16 bytes), such as an unset property, counts as not
    // yet known.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    // QMargins takes left, top, right, bottom, so the second and third values swap. For example,
    // {1,2,20,3} gives left 1, top 20, right 2, bottom 3.
    const auto* value = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // Left, right, top, bottom.
    return QMargins(int(value[0]), int(value[2]), int(value[1]), int(value[3]));
}

} // namespace

QMargins FrameExtents(QWidget* window) {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection() || (window->windowFlags() & Qt::FramelessWindowHint)) return {};
    xcb_connection_t* connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t extents = Atom(connection, "_NET_FRAME_EXTENTS");
    // Extents a window manager has already set are used without asking.
    if (const std::optional<QMargins> known = ReadExtents(connection, id, extents)) return *known;

    // Asked of the window manager through the root window; one that does
    // not answer within a moment has no frame to tell of.
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // The request goes to the first screen's root window.
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
    const xcb_atom_t request = Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const Owned<xcb_get_property_reply_t> check(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, false, root,
                                                Atom(connection, "_NET_SUPPORTING_WM_CHECK"),
                                                XCB_ATOM_WINDOW, 0, 1),
                               nullptr),
        &std::free);
    // Without _NET_SUPPORTING_WM_CHECK on the root, no compliant window manager is running to
    // answer, so nothing is asked.
    if (!check || xcb_get_property_value_length(check.get()) == 0 || request == XCB_ATOM_NONE)
        return {};
    xcb_client_message_event_t ask{};
    ask.response_type = XCB_CLIENT_MESSAGE;
    ask.format = 32;
    ask.window = id;
    ask.type = request;
    // Requests to an EWMH window manager arrive as client messages sent to the root with these
    // masks.
    xcb_send_event(connection, false, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ask));
    xcb_flush(connection);
    QElapsedTimer waited;
    waited.start();
    // The property is polled every 5 ms for at most 200 ms. Each read is a round trip to the
    // server, so it sees the answer without events being processed, and the calling thread is
    // blocked meanwhile.
    while (waited.elapsed() < 200) {
        if (const std::optional<QMargins> told = ReadExtents(connection, id, extents)) return *told;
        QThread::msleep(5);
    }
    return {};
}
