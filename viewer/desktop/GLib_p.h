// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Not API: GLib's and GIO's headers for the desktop units' sources, and owners of what GLib hands
// out (objects by reference count, errors, strings, lists of objects), each freed as GLib says.

// GLib's headers name structure fields "signals", which Qt's keyword of that name would rewrite.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <QString>
#include <memory>

struct TGObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using TGObject = std::unique_ptr<T, TGObjectUnref>;

struct TGErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using TGError = std::unique_ptr<GError, TGErrorFree>;

struct TGFree {
    void operator()(gpointer memory) const { g_free(memory); }
};
using TGString = std::unique_ptr<char, TGFree>;

// A list of objects, each holding a reference.
struct TGObjectListFree {
    void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
using TGObjectList = std::unique_ptr<GList, TGObjectListFree>;

inline QString FromUtf8(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

// What an error says, for a message of ours.
inline QString ErrorText(const GError* error) { return error ? FromUtf8(error->message) : QString(); }
