// SPDX-License-Identifier: GPL-2.0-or-later
#include "RawExtensions.h"

#include <QFile>
#include <QSet>
#include <QString>
#include <gtest/gtest.h>

TEST(RawExtensions, TellsRawNamesInAnyCaseAndNothingElse)
{
    const struct {
        const char* Extension;
        bool Raw;
    } cases[] = {
        { "dng", true }, { "CR2", true }, { "Nef", true }, { "3fr", true }, { "x3f", true },
        { "jpg", false }, { "tif", false }, { "xmp", false }, { "", false },
        { ".dng", false }, // the dot is not part of an extension
        { "dng2", false }, { "dn", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Extension);
        EXPECT_EQ(IsRawExtension(QString::fromLatin1(c.Extension)), c.Raw);
    }
}

TEST(RawExtensions, EachExtensionOnceInLowerCaseWithAnImageMimeType)
{
    QSet<QString> seen;
    for (const TRawFormat& format : RawFormats()) {
        const QString extension = QString::fromLatin1(format.Extension);
        SCOPED_TRACE(format.Extension);
        EXPECT_EQ(extension, extension.toLower());
        EXPECT_FALSE(seen.contains(extension));
        seen.insert(extension);
        EXPECT_TRUE(QString::fromLatin1(format.MimeType).startsWith(u"image/x-"));
    }
}

// The desktop entry and the thumbnailer's entry offer the program for every RAW type it reads.
TEST(RawExtensions, TheDesktopEntriesNameEveryRawMimeType)
{
    for (const char* entry : { "/data/io.github.zarvenko.Tavlimo.desktop", "/data/zarvenko.thumbnailer" }) {
        SCOPED_TRACE(entry);
        QFile file(QStringLiteral(PROJECT_SOURCE_DIR) + QLatin1StringView(entry));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray types;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.startsWith("MimeType="))
                types = line.mid(9);
        const QList<QByteArray> listed = types.split(';');
        for (const TRawFormat& format : RawFormats())
            EXPECT_TRUE(listed.contains(QByteArray(format.MimeType))) << format.MimeType;
    }
}
