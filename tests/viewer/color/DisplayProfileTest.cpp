// SPDX-License-Identifier: GPL-2.0-or-later
// The display's profile: none off X11 (the tests run offscreen), and on an X server (an Xvfb
// started here, package xvfb) the root window's _ICC_PROFILE property read back whole.

#include "color/DisplayProfile.h"
#include "JpegFixtures.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {

// An X server of its own for one test, on the display number it picks; stopped at the end.
class TXvfb {
public:
    TXvfb()
    {
        FServer.start(QStringLiteral("Xvfb"), { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp") });
        if (!FServer.waitForStarted(10000))
            return;
        // The server writes its display number once it accepts connections.
        while (!FServer.canReadLine() && FServer.waitForReadyRead(10000)) { }
        const QByteArray number = FServer.readLine().trimmed();
        if (number.isEmpty())
            return;
        FConnection = xcb_connect((":" + number).constData(), nullptr);
    }
    ~TXvfb()
    {
        if (FConnection)
            xcb_disconnect(FConnection);
        FServer.terminate();
        FServer.waitForFinished(10000);
    }
    xcb_connection_t* Connection() const { return FConnection && !xcb_connection_has_error(FConnection) ? FConnection : nullptr; }

    // Replaces the root window's _ICC_PROFILE with the bytes in the given format (8, 16 or 32).
    void SetProfileProperty(const QByteArray& bytes, uint8_t format)
    {
        const char name[] = "_ICC_PROFILE";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(FConnection, xcb_intern_atom(FConnection, 0, sizeof name - 1, name), nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data->root;
        xcb_change_property(FConnection, XCB_PROP_MODE_REPLACE, root, atom->atom, XCB_ATOM_CARDINAL, format,
            static_cast<uint32_t>(bytes.size() * 8 / format), bytes.constData());
        std::free(atom);
        xcb_flush(FConnection);
    }

private:
    QProcess FServer;
    xcb_connection_t* FConnection = nullptr;
};

} // namespace

TEST(DisplayProfile, NoneOffX11)
{
    EXPECT_TRUE(ReadDisplayProfile().isEmpty());
    EXPECT_TRUE(ReadDisplayProfile(nullptr).isEmpty());
}

TEST(DisplayProfile, RootWindowPropertyOnX)
{
    TXvfb server;
    if (!server.Connection())
        GTEST_SKIP() << "no Xvfb (package xvfb)";
    xcb_connection_t* x = server.Connection();
    EXPECT_TRUE(ReadDisplayProfile(x).isEmpty());

    const QByteArray profile = FileBytes(QStringLiteral("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc"));
    ASSERT_FALSE(profile.isEmpty());
    server.SetProfileProperty(profile, 8);
    EXPECT_EQ(ReadDisplayProfile(x), profile);

    // Larger than one piece of the reading: put together from several.
    QByteArray large;
    for (int i = 0; large.size() < 700 * 1024; ++i)
        large += QByteArray::number(i) + ' ';
    server.SetProfileProperty(large, 8);
    EXPECT_EQ(ReadDisplayProfile(x), large);

    // Not a byte string: not a profile.
    server.SetProfileProperty(profile, 32);
    EXPECT_TRUE(ReadDisplayProfile(x).isEmpty());
}
