// SPDX-License-Identifier: GPL-2.0-or-later
// The command line: one file or folder, --help and --version.

#include "app/CommandLine.h"

#include <gtest/gtest.h>

TEST(CommandLine, TakesOneFileOrFolderAndAnswersHelpAndVersion)
{
    const struct {
        QStringList Arguments;
        QString Path;
        bool Exit;
        int ExitCode;
        const char* Output; // a part of what is printed
    } cases[] = {
        { {}, {}, false, 0, "" },
        { { "photo.jpg" }, "photo.jpg", false, 0, "" },
        { { "/some/folder/" }, "/some/folder/", false, 0, "" },
        { { "--help" }, {}, true, 0, "[FILE | FOLDER]" },
        { { "--version" }, {}, true, 0, "" }, // the program's name and version
        { { "a.jpg", "b.jpg" }, {}, true, 1, "Only one file or folder" },
        { { "--frobnicate" }, {}, true, 1, "frobnicate" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        const TCommandLine line = ParseCommandLine(QStringList { "zarvenko" } + c.Arguments);
        EXPECT_EQ(line.Path, c.Path);
        EXPECT_EQ(line.Exit, c.Exit);
        EXPECT_EQ(line.ExitCode, c.ExitCode);
        EXPECT_TRUE(line.Output.contains(QString::fromUtf8(c.Output))) << line.Output.toStdString();
        EXPECT_EQ(line.Output.isEmpty(), !line.Exit);
    }
}
