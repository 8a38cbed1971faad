// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the viewer puts on the desktop's clipboard and takes from it. A picture copied is offered
// three ways at once, so that whatever is pasted into takes what it understands: the pixels as
// an image (a mail, a document, an image editor), the file as a URI (text/uri-list, and GNOME's
// x-special/gnome-copied-files, which file managers paste as a copy of the file), and its path
// as text. No widgets: the window hands the data to QClipboard.

#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>

class QMimeData;

// The picture as shown and its file (empty for a picture that has none, such as one pasted).
std::unique_ptr<QMimeData> PictureClipboardData(const QImage& picture, const QString& path);
// Files, as URIs for file managers (a copy is pasted) and their paths as text, one a line.
std::unique_ptr<QMimeData> FilesClipboardData(const QStringList& paths);
// The file's path alone, as text.
std::unique_ptr<QMimeData> PathClipboardData(const QString& path);
// The picture the data carries: its image, else the first local file it names that reads as a
// picture through Qt's readers; a null image when there is none.
QImage PastedPicture(const QMimeData& data);

class TShownPicture;

// Puts the shown picture on the clipboard, whole and as shown (upright, its colours converted),
// with its file. A JPEG shown from a coarser decode is decoded whole first, off the window's
// thread; nothing is copied when that fails or another picture comes meanwhile. The window's
// thread.
void CopyShownPicture(TShownPicture& shown);
