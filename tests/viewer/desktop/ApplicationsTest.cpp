// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop's applications through GIO, over the tests' own desktop: what a file's type is, which
// applications are offered for types and in which order, and what each was started with.

#include "desktop/Applications.h"
#include "desktop/DesktopFixtures.h"
#include "Exceptions.h"
#include "TestSetup.h"
#include "ViewerFixtures.h"

#include <QDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

QStringList Ids(const QList<TDesktopApplication>& apps)
{
    QStringList ids;
    for (const TDesktopApplication& app : apps)
        ids.append(app.Id);
    return ids;
}

class ApplicationsTest : public testing::Test {
protected:
    QString Made(const QString& name, const QByteArray& bytes) const
    {
        const QString path = Files.filePath(name);
        WriteText(path, bytes);
        return path;
    }
    QList<QStringList> SortedLaunches() const
    {
        QList<QStringList> launches = TTestDesktop::Instance().Launches();
        std::sort(launches.begin(), launches.end());
        return launches;
    }

    TDesktopScope Scope;
    QTemporaryDir Files;
};

const QByteArray PngStart("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

} // namespace

// The name decides, and the first bytes where the name says nothing; what is no regular file is
// never opened, so a pipe does not hold it up. (No desktop is needed: the MIME database is Qt's.)
TEST(Applications, AFilesTypeComesFromItsNameAndItsFirstBytes)
{
    QTemporaryDir files;
    const auto made = [&](const char* name, const QByteArray& bytes) {
        const QString path = files.filePath(QString::fromUtf8(name));
        WriteText(path, bytes);
        return path;
    };
    NamedPipe pipe(files.filePath(QStringLiteral("pipe.jpg")));
    const struct {
        QString Path;
        const char* Type;
    } cases[] = {
        { made("photo.JPG", "\xff\xd8\xff\xe0"), "image/jpeg" },
        { made("no extension", PngStart), "image/png" },
        { made("notes.txt", "words"), "text/plain" },
        { files.filePath(QStringLiteral("gone.png")), "image/png" },
        { pipe.Path(), "image/jpeg" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        EXPECT_EQ(MimeTypeOf(c.Path), QString::fromLatin1(c.Type));
    }
    EXPECT_FALSE(pipe.Waited());
}

TEST_F(ApplicationsTest, TheApplicationsForTypesComeDefaultFirstWithoutThoseHiddenOrThisProgram)
{
    const struct {
        const char* Name;
        QStringList Types;
        QStringList Offered;
    } cases[] = {
        { "JPEG: the default first, though the desktop lists it second", { "image/jpeg" },
            { "viewer-a.desktop", "viewer-b.desktop" } },
        { "PNG", { "image/png" }, { "viewer-a.desktop", "painter.desktop" } },
        { "JPEG and PNG: those that open both", { "image/jpeg", "image/png" }, { "viewer-a.desktop" } },
        { "a type nothing opens", { "application/x-nothing-opens-it" }, {} },
        { "no type", {}, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Ids(ApplicationsFor(c.Types, OwnDesktopEntry)), c.Offered);
    }
    const QList<TDesktopApplication> jpeg = ApplicationsFor({ QStringLiteral("image/jpeg") }, OwnDesktopEntry);
    ASSERT_FALSE(jpeg.isEmpty());
    EXPECT_EQ(jpeg.first(), (TDesktopApplication { "viewer-a.desktop", "Viewer A", "viewer-a" }));
    EXPECT_EQ(Ids(AllApplications(OwnDesktopEntry)),
        (QStringList { "editor.desktop", "files.desktop", "painter.desktop", "viewer-a.desktop", "viewer-b.desktop" }))
        << "by name; the hidden entry and this program left out";
    EXPECT_EQ(Ids(ApplicationsForFiles({ Made(QStringLiteral("a.png"), PngStart), Made(QStringLiteral("b.jpg"), "\xff\xd8\xff") },
                  OwnDesktopEntry)),
        QStringList { "viewer-a.desktop" });
}

// Each gets the files as its entry asks, all at once or one a start; names with spaces and letters
// beyond ASCII arrive whole.
TEST_F(ApplicationsTest, AnApplicationStartsWithTheFilesAsItsEntryAsks)
{
    const QString one = Made(QStringLiteral("kış gölü.png"), PngStart);
    const QString two = Made(QStringLiteral("b.png"), PngStart);
    const struct {
        const char* Id;
        QList<QStringList> Launches;
    } cases[] = {
        { "viewer-a.desktop", { { "viewer-a", one, two } } },
        { "viewer-b.desktop", { { "viewer-b", one, two } } },
        { "painter.desktop", { { "painter", one }, { "painter", two } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Id);
        TTestDesktop::Instance().Clear();
        LaunchApplication(QString::fromLatin1(c.Id), { one, two });
        ASSERT_TRUE(TTestDesktop::Instance().WaitForLaunches(int(c.Launches.size())));
        QList<QStringList> expected = c.Launches;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(SortedLaunches(), expected);
    }
    EXPECT_THROW(LaunchApplication(QStringLiteral("uninstalled.desktop"), { one }), Exception);
}

TEST_F(ApplicationsTest, AFolderOpensInTheDesktopsApplicationForFolders)
{
    OpenFolder(Files.path());
    ASSERT_TRUE(TTestDesktop::Instance().WaitForLaunches(1));
    EXPECT_EQ(SortedLaunches(), (QList<QStringList> { { "files", Files.path() } }));
}
