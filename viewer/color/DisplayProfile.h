// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The colour profile of the display the window shows on.

#include <QByteArray>

struct xcb_connection_t;

// The X display's profile, the _ICC_PROFILE property of the first screen's root window, as a
// colour manager publishes it; empty (meaning sRGB) on any other platform, without the property,
// or when it cannot be read. Call once, on the window's thread, and hand the bytes to workers by
// value.
QByteArray ReadDisplayProfile();
// The property read through a given connection; what ReadDisplayProfile does on xcb.
QByteArray ReadDisplayProfile(xcb_connection_t* connection);
