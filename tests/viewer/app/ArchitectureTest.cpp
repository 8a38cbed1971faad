// SPDX-License-Identifier: GPL-2.0-or-later
// The viewer's files as a graph of what includes what: no unit (a header and its source) reaches
// itself again through its includes, and the window is included only by the program.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

const QString Viewer = QStringLiteral(PROJECT_SOURCE_DIR "/viewer");

// "browse/FileOrder" for viewer/browse/FileOrder.h and .cpp.
QString UnitOf(const QString& path) { return QDir(Viewer).relativeFilePath(path).section(u'.', 0, 0); }

// Each unit and the units of the viewer its files include.
std::map<QString, std::set<QString>> Includes()
{
    static const QRegularExpression include(QStringLiteral("^#include \"([a-z]+/[A-Za-z0-9_]+)\\.h\""),
        QRegularExpression::MultilineOption);
    std::map<QString, std::set<QString>> graph;
    QDirIterator files(Viewer, { QStringLiteral("*.h"), QStringLiteral("*.cpp") }, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString unit = UnitOf(path);
        std::set<QString>& includes = graph[unit];
        for (const QRegularExpressionMatch& m : include.globalMatch(QString::fromUtf8(file.readAll())))
            if (m.captured(1) != unit && QFileInfo::exists(Viewer + u'/' + m.captured(1) + QStringLiteral(".h")))
                includes.insert(m.captured(1));
    }
    return graph;
}

// A cycle through `unit`, as the path of units, or nothing.
QStringList CycleFrom(const std::map<QString, std::set<QString>>& graph, const QString& unit, QStringList& path,
    std::set<QString>& done)
{
    if (path.contains(unit))
        return path.mid(path.indexOf(unit)) << unit;
    if (done.count(unit))
        return {};
    path.append(unit);
    const auto found = graph.find(unit);
    if (found != graph.end())
        for (const QString& next : found->second)
            if (QStringList cycle = CycleFrom(graph, next, path, done); !cycle.isEmpty())
                return cycle;
    path.removeLast();
    done.insert(unit);
    return {};
}

} // namespace

TEST(Architecture, NoUnitOfTheViewerIncludesItselfAgain)
{
    const auto graph = Includes();
    ASSERT_GT(graph.size(), 50u);
    std::set<QString> done;
    for (const auto& [unit, includes] : graph) {
        QStringList path;
        const QStringList cycle = CycleFrom(graph, unit, path, done);
        EXPECT_TRUE(cycle.isEmpty()) << cycle.join(QStringLiteral(" -> ")).toStdString();
        // A cycle is told once: its units are not walked again.
        for (const QString& member : cycle)
            done.insert(member);
    }
}

TEST(Architecture, OnlyTheProgramIncludesTheWindow)
{
    for (const auto& [unit, includes] : Includes()) {
        if (!unit.startsWith(QStringLiteral("window/")) && !unit.startsWith(QStringLiteral("app/"))) {
            EXPECT_EQ(includes.count(QStringLiteral("window/Form1")), 0u) << unit.toStdString();
        }
    }
}
