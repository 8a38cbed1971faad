// SPDX-License-Identifier: GPL-2.0-or-later
#include "DetailsFixtures.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <gtest/gtest.h>

QList<QJsonObject> ExiftoolTags(const QStringList& paths)
{
    QProcess process;
    process.start(QStringLiteral("exiftool"), QStringList { QStringLiteral("-j"), QStringLiteral("-n"), QStringLiteral("-G") } + paths);
    if (!process.waitForStarted() || !process.waitForFinished(120000)) {
        ADD_FAILURE() << "exiftool is missing (package libimage-exiftool-perl)";
        return {};
    }
    QList<QJsonObject> tags;
    for (const QJsonValue& file : QJsonDocument::fromJson(process.readAllStandardOutput()).array())
        tags.append(file.toObject());
    EXPECT_EQ(tags.size(), paths.size());
    return tags;
}

void SaveBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}
