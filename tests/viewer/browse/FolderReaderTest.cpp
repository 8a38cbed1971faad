// SPDX-License-Identifier: GPL-2.0-or-later
// Reading a folder's records: each entry once, over several reads of the kernel's records, its
// kind from its record and a link's from what it leads to, the stamp of its target, and the
// reason when a folder cannot be opened.

#include "browse/FolderReader.h"
#include "Exceptions.h"
#include "TestSetup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QMap<QString, TEntryKind> ReadAll(const QString& folder)
{
    QMap<QString, TEntryKind> entries;
    const std::unique_ptr<TDirectoryReader> reader = OpenDirectory(QFile::encodeName(folder));
    TFolderEntry entry;
    while (reader->Next(entry)) {
        const QString name = QFile::decodeName(entry.Name.toByteArray());
        EXPECT_FALSE(entries.contains(name)) << name.toStdString() << " came twice";
        entries.insert(name, entry.Kind);
    }
    return entries;
}

} // namespace

TEST(FolderReader, KindsComeFromTheRecordsAndLinksCountByWhatTheyLeadTo)
{
    QTemporaryDir folder;
    QFile file(folder.filePath("a.jpg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("12345");
    file.close();
    ASSERT_TRUE(QDir(folder.path()).mkdir("sub"));
    const NamedPipe pipe(folder.filePath("pipe.jpg"));
    const struct {
        const char* Link;
        const char* Target;
    } links[] = { { "to file.jpg", "a.jpg" }, { "to folder", "sub" }, { "to pipe.jpg", "pipe.jpg" }, { "broken.jpg", "nowhere" } };
    for (const auto& l : links)
        ASSERT_TRUE(QFile::link(QString::fromLatin1(l.Target), folder.filePath(QString::fromLatin1(l.Link))));

    const QMap<QString, TEntryKind> expected {
        { "a.jpg", TEntryKind::File }, { "sub", TEntryKind::Folder }, { "pipe.jpg", TEntryKind::Other },
        { "to file.jpg", TEntryKind::File },
        // Told apart from a folder, so that a recursive listing never loops through it.
        { "to folder", TEntryKind::FolderLink }, { "to pipe.jpg", TEntryKind::Other }, { "broken.jpg", TEntryKind::Other },
    };
    EXPECT_EQ(ReadAll(folder.path()), expected);
    EXPECT_FALSE(pipe.Waited());

    const std::unique_ptr<TDirectoryReader> reader = OpenDirectory(QFile::encodeName(folder.path()));
    int64_t size = 0, modified = 0;
    ASSERT_TRUE(reader->Stamp("to file.jpg", size, modified));
    EXPECT_EQ(size, 5) << "the link's target";
    EXPECT_EQ(modified, QFileInfo(folder.filePath("a.jpg")).lastModified().toMSecsSinceEpoch());
    EXPECT_FALSE(reader->Stamp("broken.jpg", size, modified));
}

TEST(FolderReader, EveryEntryComesOnceOverManyReads)
{
    // Names of 200 bytes fill the reader's buffer in about a thousand records.
    QTemporaryDir folder;
    QStringList names;
    for (int i = 0; i < 3000; ++i) {
        names << QStringLiteral("%1").arg(i, 200, 10, QChar(u'0'));
        QFile file(folder.filePath(names.last()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QMap<QString, TEntryKind> entries = ReadAll(folder.path());
    QStringList read = entries.keys();
    names.sort();
    EXPECT_EQ(read, names);
}

TEST(FolderReader, AFolderThatCannotBeOpenedSaysWhy)
{
    QTemporaryDir folder;
    for (const QString& path : { folder.filePath("missing"), QString::fromLatin1("/etc/passwd") }) {
        SCOPED_TRACE(path.toStdString());
        try {
            OpenDirectory(QFile::encodeName(path));
            ADD_FAILURE() << "opened";
        } catch (const EFOpenError& e) {
            EXPECT_TRUE(e.Message().contains(path)) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(u':')) << "with the system's reason";
        }
    }
}
