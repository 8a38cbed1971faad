// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Pictures and folders for the window's tests, made in a temporary folder.

#include "app/Capability.h"
#include "Graphic.h"
#include "PlatformGuards.h"

#include <QColor>
#include <QImage>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

class TForm1;
class TJPEGImage;

// A picture with a gradient and a few bands, so that scaled and gray decodes differ.
QImage TestPattern(int width, int height);
QImage SolidPicture(int width, int height, QColor color);

// Writes the picture as a JPEG (baseline, or progressive with several scans).
enum class TJpegKind { Baseline, Progressive };
void WriteJpeg(const QString& path, const QImage& picture, TJpegKind kind);
void WriteBmp(const QString& path, const QImage& picture);
void WriteText(const QString& path, const QByteArray& bytes);

// What a capability writes of its slice of the settings, read back as the slice reads it.
template <typename TSlice>
TSlice Written(const TCapability& capability)
{
    QTemporaryDir folder;
    QSettings store(folder.filePath(QStringLiteral("written.conf")), QSettings::IniFormat);
    capability.WriteSettings(store);
    store.sync();
    return TSlice::Read(store);
}

// Runs the event loop until pending paints, the decodes they start, and the folders' listings are
// done.
void Settle();
// Runs the event loop until the condition holds, or ten seconds pass; whether it holds.
bool WaitFor(const std::function<bool()>& condition);

// Selects the file's entry in the window's file list with a mouse click.
void ClickFile(TForm1& form, const QString& name);

// Chooses an item of a combo box as a user does with the keyboard: focus, then arrow keys.
class TComboBox;
void ChooseItem(TComboBox& box, int index);

// Captures the texts of the error box for its life, instead of showing the box.
class ErrorBoxCapture {
public:
    ErrorBoxCapture();
    ~ErrorBoxCapture();
    ErrorBoxCapture(const ErrorBoxCapture&) = delete;
    ErrorBoxCapture& operator=(const ErrorBoxCapture&) = delete;
    QStringList Messages;
};

// The window, started in a folder of small pictures, shown on the offscreen screen. The error
// box's texts are captured; every progress event is counted and the caption after it noted.
class WindowTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    TJPEGImage* Jpeg() const;
    void Select(const QString& name);
    bool StripEnabled() const;

    QTemporaryDir Folder;
    QString SavedFolder;
    ErrorBoxCapture ErrorBox;
    QStringList& Errors = ErrorBox.Messages;
    std::unique_ptr<TForm1> Form;
    QStringList Captions;
    int Decodes = 0;
};
