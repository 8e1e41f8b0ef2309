#pragma once
// A top-level window's frame as the X server and the window manager have it,
// for the tests that run under a window manager. The toolkit's own view of
// the frame lags behind: it is read once and cached until the window next
// moves, so on a loaded machine it can stay unset (or equal to the window)
// for as long as a test cares to wait. The server's answer is the truth a
// person sees: where the window lies on the screen, and the borders the
// window manager publishes on it (_NET_FRAME_EXTENTS).
//
// The queries go over a connection of their own, so they neither wait for
// nor disturb the toolkit's event stream.
#include <xcb/xcb.h>

#include <QMargins>
#include <QRect>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace window_frame {

namespace detail {

struct Server {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t frameExtents = 0;
};

inline const Server& Connect()
{
    static const Server server = [] {
        Server s;
        int screen = 0;
        s.connection = xcb_connect(nullptr, &screen);
        if (xcb_connection_has_error(s.connection))
            return s;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(s.connection));
        for (; it.rem > 0 && screen > 0; --screen)
            xcb_screen_next(&it);
        s.root = it.data ? it.data->root : 0;
        const char name[] = "_NET_FRAME_EXTENTS";
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(s.connection, xcb_intern_atom(s.connection, 0, std::strlen(name), name), nullptr),
            &std::free);
        s.frameExtents = atom ? atom->atom : 0;
        return s;
    }();
    return server;
}

template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// The root window's property `name`, as a list of windows.
inline std::vector<WId> RootWindows(const char* name)
{
    const Server& s = Connect();
    std::vector<WId> windows;
    if (!s.root)
        return windows;
    Owned<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(s.connection, xcb_intern_atom(s.connection, 1, std::strlen(name), name), nullptr),
        &std::free);
    if (!atom || !atom->atom)
        return windows;
    Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(s.connection,
                               xcb_get_property(s.connection, 0, s.root, atom->atom, XCB_ATOM_WINDOW, 0, 4096),
                               nullptr),
        &std::free);
    if (!reply || reply->format != 32)
        return windows;
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    const int n = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < n; ++i)
        windows.push_back(WId(v[i]));
    return windows;
}

}  // namespace detail

// The borders the window manager put round window `id` (left, top, right,
// bottom); none while it has published none.
inline std::optional<QMargins> Extents(WId id)
{
    const detail::Server& s = detail::Connect();
    if (!s.frameExtents)
        return std::nullopt;
    const auto window = static_cast<xcb_window_t>(id);
    detail::Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(s.connection,
                               xcb_get_property(s.connection, 0, window, s.frameExtents, XCB_ATOM_CARDINAL, 0, 4),
                               nullptr),
        &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
}

// Where window `id` itself lies on the screen (without the frame); none
// unless it is viewable.
inline std::optional<QRect> Inner(WId id)
{
    const detail::Server& s = detail::Connect();
    if (!s.root)
        return std::nullopt;
    const auto window = static_cast<xcb_window_t>(id);
    detail::Owned<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(s.connection, xcb_get_window_attributes(s.connection, window), nullptr),
        &std::free);
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return std::nullopt;
    detail::Owned<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(s.connection, xcb_get_geometry(s.connection, window), nullptr), &std::free);
    detail::Owned<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(s.connection, xcb_translate_coordinates(s.connection, window, s.root, 0, 0),
                                        nullptr),
        &std::free);
    if (!geometry || !origin)
        return std::nullopt;
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

// The window with its frame, as a person sees it on the screen; none until
// it is viewable and the window manager has published its borders.
inline std::optional<QRect> Outer(WId id)
{
    const std::optional<QRect> inner = Inner(id);
    if (!inner)
        return std::nullopt;
    const std::optional<QMargins> extents = Extents(id);
    if (!extents)
        return std::nullopt;
    return inner->marginsAdded(*extents);
}

// The top-level window holding `w`, shown and framed by the window manager:
// where it lies on the screen is settled.
inline bool Framed(const QWidget* w)
{
    const QWidget* window = w->window();
    return window->isVisible() && window->internalWinId() != 0 && Outer(window->internalWinId()).has_value();
}

// Framed, and the toolkit's own idea of where the window lies agrees with
// the server's, so that points mapped to the screen through the toolkit
// (where a click is aimed) land on what they name.
inline bool Placed(const QWidget* w)
{
    if (!Framed(w))
        return false;
    const QWidget* window = w->window();
    const std::optional<QRect> inner = Inner(window->internalWinId());
    return inner && *inner == window->geometry();
}

// The outer rectangle of the top-level window holding `w`; an empty
// rectangle while it is not framed (any check on it then fails).
inline QRect OuterOf(const QWidget* w)
{
    const QWidget* window = w->window();
    if (window->internalWinId() == 0)
        return QRect();
    return Outer(window->internalWinId()).value_or(QRect());
}

// Where openbox draws the close button of the top-level window holding
// `w`: at the right end of its title bar. A point outside the screen while
// the window is not framed (a click there misses it).
inline QPoint CloseButtonOf(const QWidget* w)
{
    const QRect frame = OuterOf(w);
    const int titleBar = Extents(w->window()->internalWinId()).value_or(QMargins()).top();
    return frame.isEmpty() ? QPoint(-1, -1) : QPoint(frame.right() - titleBar / 2 - 2, frame.top() + titleBar / 2);
}

// The windows the window manager manages, in its stacking order, bottom
// first (_NET_CLIENT_LIST_STACKING).
inline std::vector<WId> Stacking() { return detail::RootWindows("_NET_CLIENT_LIST_STACKING"); }

// The window that has the focus as the window manager says (_NET_ACTIVE_WINDOW);
// 0 for none.
inline WId Active()
{
    const std::vector<WId> active = detail::RootWindows("_NET_ACTIVE_WINDOW");
    return active.empty() ? 0 : active.front();
}

// The window that has the X server's input focus, as the server has it now
// (the window manager's _NET_ACTIVE_WINDOW follows it only once it has
// heard of the change): 0 for none, 1 for the window under the pointer.
inline WId InputFocus()
{
    const detail::Server& server = detail::Connect();
    const detail::Owned<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(server.connection, xcb_get_input_focus(server.connection), nullptr), &std::free);
    return focus != nullptr ? focus->focus : 0;
}

}  // namespace window_frame
