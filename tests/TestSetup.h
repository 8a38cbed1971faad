// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Start-up and shutdown of the graphic units for a test program (defined per test program),
// and helpers shared by the tests.

#include <QString>

void StartGraphicUnits();
void StopGraphicUnits();

// The folder ../shared/testdata (or ../shared/photos) seen from the project's root, or an
// empty string when it is absent; tests that walk a corpus skip then.
QString SharedFolder(const QString& name);

// A named pipe at the path for the object's life. A reader that opens it and waits for a writer
// is let go after two seconds, and Waited() says so: tests of code that must never wait on a
// pipe check it.
class NamedPipe {
public:
    explicit NamedPipe(QString path);
    ~NamedPipe();
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;
    const QString& Path() const { return FPath; }
    bool Waited() const;

private:
    struct TWatch;
    QString FPath;
    TWatch* FWatch;
};

// Leaves the file of a listening socket's address at the path; whether it could.
bool MakeSocketFile(const QString& path);
