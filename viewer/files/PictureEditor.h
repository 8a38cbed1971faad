// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The user's changes to the picture shown, and the history of what the user did, to be taken
// back in turn.
//
// A turn, a mirror or a crop is shown at once, from what is decoded (TShownPicture's turn and
// crop); the file changes when the user saves. A crop of a JPEG on its block grid is saved
// without decoding it (TurboJPEG drops the blocks outside it); other crops of a JPEG are saved
// under another name, re-encoded. A JPEG is saved without decoding it: TurboJPEG moves the
// compressed blocks, and when its sides are not whole blocks the turn is written as the EXIF
// orientation alone, or the partial edge blocks are trimmed, as the user chooses; a bitmap is
// saved with its pixels turned; a camera RAW file gets the orientation tag of its container
// (written by the metadata unit), never a change of its sensor's data. Every save goes through a temporary file renamed over the old
// one, after the file's stamp is checked, so that the file on disk is always whole.
//
// The history holds the changes of the picture shown (taken back also after a save: the file's
// earlier bytes are written back) and, from the window, the file commands with what takes each
// back. The changes of a picture are forgotten when another picture is shown. The window's
// thread.

#include "files/LosslessTransform.h"
#include "picture/PictureCache.h"

#include <QByteArray>
#include <QObject>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class TShownPicture;

// The bytes of a JPEG file changed so that its stored pixels show as `target` (an EXIF
// orientation of them), as the picture `stored` (its EXIF orientation now) is turned by the
// user. When the blocks can move without losing a pixel they do, and the tag becomes 1. When they
// cannot: with `pixels` false and the TagOnly policy only the tag changes; with Trim the partial
// edge blocks go; otherwise the result is refused (no bytes), with the loss Trim would give.
// Unchanged bytes when there is nothing to change. Raises as TransformJpeg.
TLosslessResult TurnedJpeg(const QByteArray& jpeg, TOrientation stored, TOrientation target, bool pixels, TEdgePolicy policy);

// A file's content before a command of the user changed it, to be written back.
struct TFileBackup {
    QString Path;
    QByteArray Bytes;
    TFileStamp Changed; // the file's stamp once changed
};

// Turns the picture of a file as the user turns a thumbnail (the picture as it shows upright),
// without loss where the format allows: a JPEG losslessly (its tag alone when the blocks cannot
// move whole), a camera RAW file by its orientation tag, a bitmap's pixels. What to write back to take it back. Raises EFileError and its
// kind for a file that cannot be read or written (the file unchanged), EInvalidGraphic for one
// that cannot be turned.
TFileBackup TurnFile(const QString& path, TOrientation turn);
// Writes the content back, when the file is still as the change left it (EFileChanged otherwise).
void RestoreFile(const TFileBackup& backup);

class TPictureEditor : public QObject {
    Q_OBJECT
public:
    explicit TPictureEditor(TShownPicture& shown);

    // Loads the file shown anew after it was saved; the window applies its options there.
    // Without one, the picture model loads it.
    void SetLoader(std::function<void(const QString& path)> loader) { FLoader = std::move(loader); }

    // Whether the picture shown can be turned: a JPEG, or a picture of pixels.
    bool CanTurn() const;
    // Turns or mirrors the picture as shown.
    void Turn(TOrientation turn);
    // Whether the picture is a JPEG shown upright by its EXIF orientation (not 1) that its
    // pixels do not carry yet.
    bool CanApplyOrientation() const;
    // Marks the EXIF orientation to be carried into the pixels at the next save (the tag to 1).
    void ApplyOrientation();

    // Whether the picture shown can be cropped: a JPEG, or a picture of pixels of one image.
    bool CanCrop() const;
    // For a JPEG, the block grid a lossless crop lies on, in the whole picture as shown now; none
    // for other pictures and a JPEG TurboJPEG cannot read.
    std::optional<TCropGrid> CropGrid() const;
    // Keeps the rectangle of the whole picture as shown (TShownPicture::Crop), within it. A JPEG
    // cropped `lossless` has the rectangle snapped to its block grid, and Save drops the blocks
    // outside it; otherwise the crop is of the pixels, and a JPEG's is saved under another name.
    // A later turn turns the crop with the picture. Raises EInvalidGraphicOperation for a
    // rectangle that keeps nothing.
    void Crop(const QRect& rect, bool lossless);
    // Whether the crop shown lies on the JPEG's block grid.
    bool CropIsLossless() const { return FLossless; }

    // Whether the picture shown differs from its file, or is in none.
    bool IsModified() const;
    // Whether Save can write the change into the picture's own file: a JPEG, or a bitmap whose
    // pixels its format keeps whole.
    bool CanSave() const;
    // For a JPEG whose turn cannot keep every pixel: what trimming the edges would drop. None
    // when the save keeps every pixel, or for other pictures.
    std::optional<TEdgeLoss> EdgeLoss() const;
    // Whether such a turn can be written as the EXIF orientation alone (not so when the pixels
    // must carry it).
    bool TagOnlyPossible() const { return !FPixels; }
    // The file's bytes with the change, made from the picture as it was loaded (a JPEG's
    // compressed bytes, a bitmap's pixels): see TurnedJpeg for the policy.
    QByteArray ChangedBytes(TEdgePolicy policy) const;
    // A JPEG's compressed bytes as loaded; empty for other pictures.
    QByteArray LoadedJpeg() const;
    // Whether the change can be written into the JPEG's compressed data (ChangedBytes): not so
    // for a crop off its block grid.
    bool CanKeepCompressed() const;
    // The whole picture at its full size as it shows (upright, with the change), in the colours
    // of its file, for saving under another name. A JPEG is decoded here, on this thread, in all
    // its levels (a gray one in 256 grays, not the 236 of the window's palette).
    QImage WholePicture() const;
    // Writes the change over the file and shows the file as saved. Raises, the file and the
    // change unchanged, when it cannot (the reason in words): EReadOnlyFile at once for a file
    // the user may not change (its mode, its folder's sticky bit, an immutable attribute).
    void Save(TEdgePolicy policy = TEdgePolicy::TagOnly);
    // Drops the change: the picture is shown as its file is; a picture in no file goes.
    void Discard();

    bool CanUndo() const { return !FSteps.empty(); }
    // What Undo takes back, in words for the menu.
    QString UndoText() const;
    // Takes back the last change or command. When that fails (the file changed on disk since),
    // it stays to be taken back, and the exception says why.
    void Undo();
    // A command done to files, under a name, with what takes it back.
    void Record(const QString& text, std::function<void()> undo);
    // The file shown was renamed or moved: its changes follow it.
    void FileMoved(const QString& from, const QString& to);

signals:
    // The picture's changes or the history changed.
    void Changed();

private:
    struct TStep {
        QString Text;
        bool OfPicture = false; // forgotten when another picture is shown
        std::function<void()> Undo;
    };
    // The change of the picture as it was before a step, and how many saves had been made.
    struct TEdit {
        TOrientation Turn = orNormal;
        QRect Crop;
        bool Lossless = false;
        bool Pixels = false;
        size_t Saves = 0;
    };

    void Follow();
    void PushEdit(const QString& text);
    void RestoreEdit(const TEdit& edit);
    QByteArray ReadFile() const;
    QImage Cropped(const QImage& whole) const;
    std::optional<TCropGrid> GridFor(TOrientation orientation) const;
    void LoadAnew(const QString& path);
    bool IsJpeg() const;
    bool IsRaw() const;

    TShownPicture& FShown;
    std::function<void(const QString& path)> FLoader;
    std::vector<TStep> FSteps;
    // The picture the changes are of.
    QString FPath;
    const void* FGraphic = nullptr;
    bool FPixels = false;
    bool FLossless = false;
    // The file's content before each save of this picture, oldest first, and the stamp the last
    // save left: written back only over what this program wrote.
    std::vector<QByteArray> FSaved;
    TFileStamp FSavedStamp;
};
