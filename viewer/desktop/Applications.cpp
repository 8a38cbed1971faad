// SPDX-License-Identifier: GPL-2.0-or-later
#include "desktop/Applications.h"

#include "desktop/GLib_p.h"
#include "Exceptions.h"
#include "RegularFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <algorithm>
#include <unistd.h>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Applications", text); }

// Enough of a file's start for the MIME database's magic rules.
constexpr qsizetype SniffedBytes = 4096;

QString IconOf(GAppInfo* app)
{
    GIcon* icon = g_app_info_get_icon(app);
    if (G_IS_THEMED_ICON(icon)) {
        const gchar* const* names = g_themed_icon_get_names(G_THEMED_ICON(icon));
        return names && names[0] ? FromUtf8(names[0]) : QString();
    }
    if (G_IS_FILE_ICON(icon)) {
        const TGString path(g_file_get_path(g_file_icon_get_file(G_FILE_ICON(icon))));
        return FromUtf8(path.get());
    }
    return QString();
}

TDesktopApplication ApplicationOf(GAppInfo* app)
{
    return { FromUtf8(g_app_info_get_id(app)), FromUtf8(g_app_info_get_name(app)), IconOf(app) };
}

// An application worth offering: the desktop shows it and it takes files or URIs.
bool Offered(GAppInfo* app, const QString& excluded)
{
    return g_app_info_get_id(app) && g_app_info_should_show(app)
        && (g_app_info_supports_files(app) || g_app_info_supports_uris(app)) && FromUtf8(g_app_info_get_id(app)) != excluded;
}

QList<TDesktopApplication> Offered(GList* apps, const QString& excluded)
{
    QList<TDesktopApplication> offered;
    for (GList* item = apps; item; item = item->next)
        if (Offered(G_APP_INFO(item->data), excluded))
            offered.append(ApplicationOf(G_APP_INFO(item->data)));
    return offered;
}

// The files as GIO's launch takes them: a list of GFile objects.
struct TGFileList {
    explicit TGFileList(const QStringList& paths)
    {
        for (const QString& path : paths)
            List = g_list_prepend(List, g_file_new_for_path(QFile::encodeName(path).constData()));
        List = g_list_reverse(List);
    }
    ~TGFileList() { g_list_free_full(List, g_object_unref); }
    TGFileList(const TGFileList&) = delete;
    TGFileList& operator=(const TGFileList&) = delete;
    GList* List = nullptr;
};

void Launch(GAppInfo* app, const QStringList& paths)
{
    const TGFileList files(paths);
    GError* failure = nullptr;
    if (!g_app_info_launch(app, files.List, nullptr, &failure)) {
        const TGError error(failure);
        throw Exception(Tr(QT_TRANSLATE_NOOP("Applications", "%1 could not be started: %2"))
                            .arg(FromUtf8(g_app_info_get_name(app)), ErrorText(error.get())));
    }
}

} // namespace

QString MimeTypeOf(const QString& path)
{
    const QMimeDatabase database;
    QByteArray head;
    try {
        const TRegularFile file(path);
        head.resize(SniffedBytes);
        const ssize_t got = ::pread(file.Descriptor(), head.data(), size_t(head.size()), 0);
        head.resize(got > 0 ? qsizetype(got) : 0);
    } catch (const Exception&) {
        return database.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
    }
    return database.mimeTypeForFileNameAndData(QFileInfo(path).fileName(), head).name();
}

QList<TDesktopApplication> ApplicationsFor(const QStringList& mimeTypes, const QString& excluded)
{
    if (mimeTypes.isEmpty())
        return {};
    const QByteArray first = mimeTypes.first().toUtf8();
    const TGObjectList all(g_app_info_get_all_for_type(first.constData()));
    QList<TDesktopApplication> apps = Offered(all.get(), excluded);
    // Those that open the other types too.
    for (const QString& type : mimeTypes.mid(1)) {
        const TGObjectList others(g_app_info_get_all_for_type(type.toUtf8().constData()));
        const QList<TDesktopApplication> also = Offered(others.get(), excluded);
        apps.removeIf([&](const TDesktopApplication& app) { return !also.contains(app); });
    }
    const TGObject<GAppInfo> preferred(g_app_info_get_default_for_type(first.constData(), FALSE));
    if (preferred && Offered(preferred.get(), excluded)) {
        const qsizetype at = apps.indexOf(ApplicationOf(preferred.get()));
        if (at > 0)
            apps.move(at, 0);
    }
    return apps;
}

QList<TDesktopApplication> ApplicationsForFiles(const QStringList& paths, const QString& excluded)
{
    QStringList types;
    for (const QString& path : paths)
        if (const QString type = MimeTypeOf(path); !types.contains(type))
            types.append(type);
    return ApplicationsFor(types, excluded);
}

QList<TDesktopApplication> AllApplications(const QString& excluded)
{
    const TGObjectList all(g_app_info_get_all());
    QList<TDesktopApplication> apps = Offered(all.get(), excluded);
    std::sort(apps.begin(), apps.end(), [](const TDesktopApplication& a, const TDesktopApplication& b) {
        return QString::localeAwareCompare(a.Name, b.Name) < 0;
    });
    return apps;
}

void LaunchApplication(const QString& id, const QStringList& paths)
{
    const TGObject<GDesktopAppInfo> app(g_desktop_app_info_new(id.toUtf8().constData()));
    if (!app)
        throw Exception(Tr(QT_TRANSLATE_NOOP("Applications", "The application %1 is not installed")).arg(id));
    Launch(G_APP_INFO(app.get()), paths);
}

void OpenFolder(const QString& folder)
{
    const TGObject<GAppInfo> app(g_app_info_get_default_for_type("inode/directory", FALSE));
    if (!app)
        throw Exception(Tr(QT_TRANSLATE_NOOP("Applications", "The desktop has no application that opens folders")));
    Launch(app.get(), { folder });
}
