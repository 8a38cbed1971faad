// SPDX-License-Identifier: GPL-2.0-or-later
// Names from patterns: the fields, the numbers padded to the batch's count, and the plans that
// are refused before anything moves (two files under one name, a name taken outside the batch, a
// name that cannot be given), while a name that stays as it is is no clash.

#include "export/NamePattern.h"
#include "files/FileFixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(NamePattern, FieldsExpandAndUnknownOnesAreRefused)
{
    const TNameFields fields { QStringLiteral("IMG_0042"), 7, 120, QDate(2026, 5, 9) };
    const struct {
        const char* Pattern;
        const char* Expected;
    } cases[] = {
        { "{name}", "IMG_0042" },
        { "{name}-{n}", "IMG_0042-007" },
        { "{date}-{n}", "2026-05-09-007" },
        { "trip {n} of {name}", "trip 007 of IMG_0042" },
        { "no fields", "no fields" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Pattern);
        EXPECT_TRUE(PatternProblem(QString::fromUtf8(c.Pattern)).isEmpty());
        EXPECT_EQ(ExpandPattern(QString::fromUtf8(c.Pattern), fields), QString::fromUtf8(c.Expected));
    }
    EXPECT_EQ(ExpandPattern(QStringLiteral("{n}"), { QString(), 3, 9, {} }), QStringLiteral("3")) << "one digit for nine files";
    for (const char* bad : { "", "  ", "{nmae}-{n}", "a/{n}", "{}" })
        EXPECT_FALSE(PatternProblem(QString::fromUtf8(bad)).isEmpty()) << bad;
}

TEST(NamePattern, PlansRefuseClashesAndTakenNamesBeforeAnythingMoves)
{
    QTemporaryDir folder;
    const QDir dir(folder.path());
    QStringList files;
    for (const char* name : { "a.jpg", "b.png", "c.jpg" }) {
        WriteFile(dir.filePath(QString::fromUtf8(name)), "x");
        files.append(dir.filePath(QString::fromUtf8(name)));
    }
    const auto day = [](const QString& path) { return path.endsWith(u"b.png") ? QDate(2025, 1, 2) : QDate(2024, 12, 31); };

    const TNamePlan numbered = PlanNames(files, QStringLiteral("{date}-{n}"), QString(), QString(), day);
    ASSERT_TRUE(numbered.Sound()) << numbered.Problems.join(u'\n').toStdString();
    EXPECT_EQ(numbered.Targets, (QStringList { dir.filePath(QStringLiteral("2024-12-31-1.jpg")), dir.filePath(QStringLiteral("2025-01-02-2.png")),
                                    dir.filePath(QStringLiteral("2024-12-31-3.jpg")) }));

    // Into another folder, as another format.
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(dir.mkpath(out));
    EXPECT_EQ(PlanNames(files, QStringLiteral("{name}"), out, QStringLiteral("webp"), day).Targets.value(1), QDir(out).filePath(QStringLiteral("b.webp")));

    EXPECT_TRUE(PlanNames(files, QStringLiteral("{name}"), QString(), QString(), day).Sound()) << "names that stay are no clash";

    const struct {
        const char* Name;
        QString Pattern;
        QString Extension;
    } refused[] = {
        { "two files under one name", QStringLiteral("same"), QStringLiteral("jpg") },
        { "a name held by a file of the batch", QStringLiteral("{n}"), QString() },
        { "a name taken outside the batch", QStringLiteral("{name}"), QStringLiteral("png") },
        { "an unknown field", QStringLiteral("{when}"), QString() },
    };
    WriteFile(dir.filePath(QStringLiteral("1.jpg")), "taken");
    WriteFile(dir.filePath(QStringLiteral("a.png")), "taken");
    for (const auto& c : refused) {
        SCOPED_TRACE(c.Name);
        EXPECT_FALSE(PlanNames(files, c.Pattern, QString(), c.Extension, day).Sound());
    }
}
