// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The names a batch gives files, from a pattern such as "{name}-{n}" or "{date}-{n}": {name} is
// the file's name without its extension, {n} its place in the batch from 1 (with as many digits
// as the batch's count needs, so that the names sort in order), {date} the day it was taken
// (EXIF, else the day it was last changed) as yyyy-mm-dd. The extension follows by itself. A plan
// of the names is made before anything moves, and refused where two files would get one name,
// a name is taken by a file outside the batch, or a name cannot be given. Plain functions; any
// thread.

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

struct TNameFields {
    QString Name; // without the extension
    int Number = 1;
    int Count = 1;
    QDate Date;
};

// Why the pattern cannot make names (empty, an unknown {field}, a '/'); empty when it can.
QString PatternProblem(const QString& pattern);
// The name the pattern gives, without an extension.
QString ExpandPattern(const QString& pattern, const TNameFields& fields);

// The day a file was taken, else last changed.
QDate DayOf(const QString& path);

struct TNamePlan {
    QStringList Targets;  // the new path of each file, in the files' order
    QStringList Problems; // in words, one a refused name; none when the plan can be carried out
    bool Sound() const { return Problems.isEmpty(); }
};

// The new paths of the files: in `folder` (empty: each file's own) with the extension `extension`
// (empty: each file's own). A name that exists is refused even when a file of the batch holds it
// and would give it up, so that no step ever needs a name still taken; a file whose name stays
// as it is is no clash. `day` gives a file's {date} (DayOf by default).
TNamePlan PlanNames(const QStringList& files, const QString& pattern, const QString& folder, const QString& extension,
    const std::function<QDate(const QString&)>& day = DayOf);
