// SPDX-License-Identifier: GPL-2.0-or-later
#include "export/NamePattern.h"

#include "browse/FileOrder.h"
#include "files/FileActions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace {

// Turns a name pattern into a target path for each file of a batch and collects the reasons
// against them, moving nothing. PlanNames lets PatternProblem check the pattern once, then expands
// it for each file, adds extension and folder, and tests the result. Checking and expanding share
// one expression, so they agree on what a field is.
QString Tr(const char* text) { return QCoreApplication::translate("NamePattern", text); }

const QRegularExpression& Field()
{
    // Matches a brace pair with no brace inside. A lone brace is therefore plain text, while "{}"
    // is a field with an empty name, which PatternProblem refuses.
    static const QRegularExpression field(QStringLiteral("\\{([^{}]*)\\}"));
    return field;
}

// Pads to the digits of the count: 7 of 120 becomes 007, 7 of 9 stays 7.
QString Padded(int number, int count) { return QStringLiteral("%1").arg(number, int(QString::number(count).size()), 10, QLatin1Char('0')); }

} // namespace

QString PatternProblem(const QString& pattern)
{
    if (pattern.trimmed().isEmpty())
        return Tr(QT_TRANSLATE_NOOP("NamePattern", "The pattern is empty."));
    if (pattern.contains(u'/'))
        return Tr(QT_TRANSLATE_NOOP("NamePattern", "A name cannot hold “/”."));
    for (auto it = Field().globalMatch(pattern); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (name != u"name" && name != u"n" && name != u"date")
            return Tr(QT_TRANSLATE_NOOP("NamePattern", "“{%1}” is not a field; the fields are {name}, {n} and {date}.")).arg(name);
    }
    return QString();
}

QString ExpandPattern(const QString& pattern, const TNameFields& fields)
{
    QString out;
    qsizetype at = 0;
    // Copies the text between fields and replaces each field: "{name}-{n}" for IMG, number 2 of
    // 12, gives IMG-02. Inserted text is not scanned again, so a file named "{n}" keeps that name.
    for (auto it = Field().globalMatch(pattern); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += pattern.mid(at, match.capturedStart() - at);
        const QString name = match.captured(1);
        if (name == u"name")
            out += fields.Name;
        else if (name == u"n")
            out += Padded(fields.Number, fields.Count);
        else if (name == u"date")
            out += fields.Date.toString(QStringLiteral("yyyy-MM-dd"));
        else
            out += match.captured(0);
        at = match.capturedEnd();
    }
    return out + pattern.mid(at);
}

QDate DayOf(const QString& path)
{
    const QDateTime taken = ReadDateTaken(path);
    return taken.isValid() ? taken.date() : QFileInfo(path).lastModified().date();
}

TNamePlan PlanNames(const QStringList& files, const QString& pattern, const QString& folder, const QString& extension,
    const std::function<QDate(const QString&)>& day)
{
    TNamePlan plan;
    if (const QString problem = PatternProblem(pattern); !problem.isEmpty()) {
        plan.Problems.append(problem);
        // A bad pattern ends the plan with one problem and no targets.
        return plan;
    }
    // Finding the day may mean reading the file, so it is asked for only when the pattern uses it.
    const bool dated = pattern.contains(QStringLiteral("{date}"));
    QSet<QString> given;
    for (int i = 0; i < files.size(); ++i) {
        const QFileInfo file(files[i]);
        const QString suffix = extension.isEmpty() ? file.suffix() : extension;
        // Just the last extension is split off: a.tar.gz gives the name a.tar and the suffix gz.
        const QString base = ExpandPattern(pattern,
            { file.completeBaseName(), i + 1, int(files.size()), dated ? day(files[i]) : QDate() });
        const QString name = suffix.isEmpty() ? base : base + u'.' + suffix;
        const QString where = folder.isEmpty() ? file.absolutePath() : QDir(folder).absolutePath();
        const QString target = QDir(where).filePath(name);
        plan.Targets.append(target);
        // A file that keeps its path would find its name taken by itself, so a problem with that
        // name is passed over.
        const bool unchanged = target == file.absoluteFilePath();
        if (const QString problem = RenameProblem(where, name); !problem.isEmpty() && !unchanged)
            plan.Problems.append(Tr(QT_TRANSLATE_NOOP("NamePattern", "“%1”: %2")).arg(name, problem));
        else if (given.contains(target))
            plan.Problems.append(Tr(QT_TRANSLATE_NOOP("NamePattern", "“%1” would be the name of two files.")).arg(name));
        // Added even when refused or unchanged, so later files are checked against it. Two
        // pictures of one day in one folder under "{date}" with the same extension clash at the
        // second.
        given.insert(target);
    }
    return plan;
}
