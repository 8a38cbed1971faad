// SPDX-License-Identifier: GPL-2.0-or-later
#include "color/DisplayProfile.h"

#include "color/ColorManagement.h"

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace {

struct TFreeDeleter {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using TReply = std::unique_ptr<T, TFreeDeleter>;

// The property is read a piece at a time, in units of 32 bits as the protocol counts.
constexpr uint32_t PieceWords = 64 * 1024;

} // namespace

QByteArray ReadDisplayProfile(xcb_connection_t* connection)
{
    if (!connection || xcb_connection_has_error(connection))
        return {};
    const char name[] = "_ICC_PROFILE";
    const TReply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(connection,
        xcb_intern_atom(connection, /*only_if_exists=*/1, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return {};
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    if (screens.rem < 1)
        return {};
    const xcb_window_t root = screens.data->root;

    QByteArray profile;
    for (;;) {
        const auto offset = static_cast<uint32_t>(profile.size() / 4);
        const TReply<xcb_get_property_reply_t> piece(xcb_get_property_reply(connection,
            xcb_get_property(connection, /*_delete=*/0, root, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, offset, PieceWords),
            nullptr));
        // A profile is a byte string; anything else under the name is not one.
        if (!piece || piece->type == XCB_NONE || piece->format != 8)
            return {};
        const int length = xcb_get_property_value_length(piece.get());
        if (length < 0 || profile.size() + length > MaxProfileBytes)
            return {};
        profile.append(static_cast<const char*>(xcb_get_property_value(piece.get())), length);
        if (piece->bytes_after == 0)
            return profile;
        // Only whole pieces come before the last.
        if (length != static_cast<int>(PieceWords * 4))
            return {};
    }
}

QByteArray ReadDisplayProfile()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? ReadDisplayProfile(x11->connection()) : QByteArray();
}
