// SPDX-License-Identifier: GPL-2.0-or-later
// The files a command takes together: the part of a pair it takes, the sidecars found in the
// folder that go with it, and the names a photo's files take when it is renamed.

#include "files/FileGroups.h"
#include "FileFixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The groups with their folder left out, each written as its names joined by ",", the groups by
// " | ".
QString Written(const QList<QStringList>& groups)
{
    QStringList written;
    for (const QStringList& group : groups) {
        QStringList names;
        for (const QString& path : group)
            names.append(QFileInfo(path).fileName());
        written.append(names.join(u','));
    }
    return written.join(QStringLiteral(" | "));
}

} // namespace

// Each row gives WithSidecars its groups and compares the names with their order: the files given
// come first, then the sidecars named after a whole file name, and last the one named after the
// stem.
TEST(FileGroups, SidecarsGoWithTheirFilesAndTheStemsWithItsLastFile)
{
    QTemporaryDir folder;
    // "ab" begins with "a" and ends with "b", so a match on part of a stem would pull its files
    // into a wrong group. The upper-case .XMP has to be found as well.
    for (const char* name : { "a.jpg", "a.cr2", "a.jpg.xmp", "a.cr2.XMP", "a.xmp", "ab.jpg", "ab.xmp", "b.jpg", "b.xmp",
             "c", "c.xmp" })
        WriteFile(folder.filePath(QString::fromLatin1(name)), "x");
    const auto paths = [&](std::initializer_list<const char*> names) {
        QStringList list;
        for (const char* name : names)
            list.append(folder.filePath(QString::fromLatin1(name)));
        return list;
    };
    const struct {
        const char* Case;
        QList<QStringList> Groups;
        // The same stem's sidecar is treated differently by use: with Leave, a.cr2 goes without
        // a.xmp because a.jpg remains and still needs it; with Copy, the originals stay, so the
        // copy of a.jpg takes a.xmp along.
        TSidecars Use;
        const char* Expected;
    } cases[] = {
        { "a pair leaving", { paths({ "a.jpg", "a.cr2" }) }, TSidecars::Leave, "a.jpg,a.cr2,a.jpg.xmp,a.cr2.XMP,a.xmp" },
        { "its RAW leaving: the stem's sidecar stays with the JPEG", { paths({ "a.cr2" }) }, TSidecars::Leave,
            "a.cr2,a.cr2.XMP" },
        { "its JPEG copied: the stem's sidecar goes with the copy", { paths({ "a.jpg" }) }, TSidecars::Copy,
            "a.jpg,a.jpg.xmp,a.xmp" },
        { "both leaving as two items: the stem's sidecar with the first", { paths({ "a.cr2" }), paths({ "a.jpg" }) },
            TSidecars::Leave, "a.cr2,a.cr2.XMP,a.xmp | a.jpg,a.jpg.xmp" },
        { "a file alone and its stem's sidecar", { paths({ "b.jpg" }), paths({ "ab.jpg" }) }, TSidecars::Leave,
            "b.jpg,b.xmp | ab.jpg,ab.xmp" },
        { "a name without an extension", { paths({ "c" }) }, TSidecars::Leave, "c,c.xmp" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        EXPECT_EQ(Written(WithSidecars(c.Groups, c.Use)), QString::fromLatin1(c.Expected));
    }
}

// The JPEG stands first in the pair, so the RAW cannot be found by its position. No file is
// written here: the names alone decide, with their extensions in upper case.
TEST(FileGroups, APartOfAPairIsItsRawOrItsOtherFile)
{
    const QStringList pair { QStringLiteral("/f/a.JPG"), QStringLiteral("/f/a.CR2") };
    EXPECT_EQ(PartOfPhoto(pair, TPairPart::Both), pair);
    EXPECT_EQ(PartOfPhoto(pair, TPairPart::Raw), QStringList { QStringLiteral("/f/a.CR2") });
    EXPECT_EQ(PartOfPhoto(pair, TPairPart::Other), QStringList { QStringLiteral("/f/a.JPG") });
    const QStringList alone { QStringLiteral("/f/b.jpg") };
    EXPECT_EQ(PartOfPhoto(alone, TPairPart::Raw), alone) << "a file alone is taken whole";
}

// The new stem ends at the last dot: "a.b.JPG" gives "a.b", and a.CR2 becomes a.b.CR2. The first
// file takes the new name whole, extension included, and its own sidecar follows it: with
// "beach.jpeg", a.JPG.xmp becomes beach.jpeg.xmp, while the RAW keeps its .CR2.
TEST(FileGroups, RenamedFilesKeepWhatFollowsTheStem)
{
    const QStringList names { QStringLiteral("a.JPG"), QStringLiteral("a.CR2"), QStringLiteral("a.JPG.xmp"),
        QStringLiteral("a.CR2.xmp"), QStringLiteral("a.xmp") };
    const struct {
        const char* NewName;
        QStringList Expected;
    } cases[] = {
        { "beach.JPG", { "beach.JPG", "beach.CR2", "beach.JPG.xmp", "beach.CR2.xmp", "beach.xmp" } },
        { "beach.jpeg", { "beach.jpeg", "beach.CR2", "beach.jpeg.xmp", "beach.CR2.xmp", "beach.xmp" } },
        { "a.b.JPG", { "a.b.JPG", "a.b.CR2", "a.b.JPG.xmp", "a.b.CR2.xmp", "a.b.xmp" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.NewName);
        EXPECT_EQ(RenamedNames(names, QString::fromLatin1(c.NewName)), c.Expected);
    }
}
