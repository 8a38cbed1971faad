// SPDX-License-Identifier: GPL-2.0-or-later
#include "FileFixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QStringList Entries(const QString& folder)
{
    QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    entries.sort();
    return entries;
}

int ModeOf(const QString& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_mode & 07777;
}

QJsonObject ExiftoolTags(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("exiftool"), { QStringLiteral("-j"), QStringLiteral("-n"), QStringLiteral("-G"), path });
    EXPECT_TRUE(process.waitForStarted() && process.waitForFinished(60000)) << "exiftool (package libimage-exiftool-perl)";
    return QJsonDocument::fromJson(process.readAllStandardOutput()).array().at(0).toObject();
}

void TagInPlace(const QString& path, const QStringList& tags)
{
    QProcess process;
    process.start(QStringLiteral("exiftool"),
        QStringList { QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("-overwrite_original") } + tags + QStringList { path });
    ASSERT_TRUE(process.waitForStarted() && process.waitForFinished(60000)) << "exiftool (package libimage-exiftool-perl)";
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

EnvironmentGuard::EnvironmentGuard(const char* name, const QByteArray& value)
    : EnvironmentGuard(name, &value)
{
}

EnvironmentGuard::EnvironmentGuard(const char* name, const QByteArray* value)
    : FName(name)
    , FHad(qEnvironmentVariableIsSet(name))
    , FSaved(qgetenv(name))
{
    value ? qputenv(name, *value) : qunsetenv(name);
}

EnvironmentGuard::~EnvironmentGuard() { FHad ? qputenv(FName, FSaved) : qunsetenv(FName); }
