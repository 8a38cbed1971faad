#pragma once
// Pictures and folders for the window's tests, made in a temporary folder.

#include <QColor>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

class TForm1;

// A picture with a gradient and a few bands, so that scaled and gray decodes differ.
QImage TestPattern(int width, int height);
QImage SolidPicture(int width, int height, QColor color);

// Writes the picture as a JPEG with cjpeg (baseline, or progressive with several scans).
enum class TJpegKind { Baseline, Progressive };
void WriteJpeg(const QString& path, const QImage& picture, TJpegKind kind);
void WriteBmp(const QString& path, const QImage& picture);
void WriteText(const QString& path, const QByteArray& bytes);

// Runs the event loop until pending paints, and the decodes they start, are done.
void Settle();

// Selects the file's entry in the window's file list with a mouse click.
void ClickFile(TForm1& form, const QString& name);

// Chooses an item of a combo box as a user does with the keyboard: focus, then arrow keys.
class TComboBox;
void ChooseItem(TComboBox& box, int index);
