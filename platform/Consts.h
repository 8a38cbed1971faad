// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The platform's message texts, translatable through Qt (context "Consts"), and the
// printf-like Format that fills them.

#include <QCoreApplication>
#include <QString>
#include <QVariant>
#include <initializer_list>

// The translation context of the platform's texts. Written as Consts::tr("..."), a text is seen
// by lupdate, which cannot follow a text passed through a helper function.
struct Consts {
    Q_DECLARE_TR_FUNCTIONS(Consts)
};

// Formats like the platform's Format: %s, %d, %u, %x, %% and index specifiers such as
// %1:s or %2:s (zero-based), after which the following specifiers continue from that index.
// A missing argument or a specifier of the wrong kind is left as "?".
QString Format(const QString& format, std::initializer_list<QVariant> args);

QString SAssignError();           // "Cannot assign a %s to a %s"
QString SReadError();             // "Stream read error"
QString SWriteError();            // "Stream write error"
QString SMemoryStreamError();     // "Out of memory while expanding memory stream"
QString SFOpenError();            // "Cannot open file %s"
QString SFCreateError();          // "Cannot create file %s"
QString SUnknownExtension();      // "Unknown picture file extension (.%s)"
QString SInvalidBitmap();         // "Bitmap image is not valid"
QString SInvalidIcon();           // "Icon image is not valid"
QString SInvalidMetafile();       // "Metafile is not valid"
QString SInvalidOp();             // "Invalid floating point operation"
QString SZeroDivide();            // "Floating point division by zero"
QString SRangeError();            // "Range check error"
QString SOutOfMemory();           // "Out of memory"
QString SUnknownClipboardFormat(); // "Unsupported clipboard format"
QString SOperationAborted();      // "Operation aborted"
QString SAllFilter();             // "All"
QString SScanLine();              // "Scan line index out of range"
QString SChangeIconSize();        // "Cannot change the size of an icon"
QString SIconToClipboard();       // "Clipboard does not support Icons"
QString SVMetafiles();            // "Metafiles"
QString SVEnhMetafiles();         // "Enhanced Metafiles"
QString SVIcons();                // "Icons"
QString SVBitmaps();              // "Bitmaps"

// The formats read beyond the platform's own.
QString SChangeImageSize();       // "Cannot change the size of this picture"
QString SInvalidImage();          // "%s image is not valid", with the format's name
QString SInvalidImageBecause();   // "%s image is not valid: %s", with the library's own words
QString SVPngImages();            // "PNG Images"
QString SVGifImages();            // "GIF Images"
QString SVWebPImages();           // "WebP Images"
QString SVTiffImages();           // "TIFF Images"
QString SVSvgDrawings();          // "SVG Drawings"
QString SVSvgzDrawings();         // "Compressed SVG Drawings"
QString SVHeifImages();           // "HEIF Images"
QString SVAvifImages();           // "AVIF Images"
QString SVJxlImages();            // "JPEG XL Images"
QString SVTgaImages();            // "TGA Images"
QString SVIcnsImages();           // "Apple Icon Images"
QString SVWbmpImages();           // "WBMP Images"
QString SRawError();              // "RAW: %s"
QString SRawEmptyFile();          // "the file is empty"
QString SRawNoImage();            // "the file holds no picture LibRaw can develop"
QString SRawPreviewPastEnd();     // "the embedded preview lies past the end of the file"
QString SRawDataEnds();           // "the image data ends before the picture does"
QString SRawDataDamaged();        // "the image data is damaged at byte %d"
QString SVRawImages();            // "%s RAW Images"
QString SVDngImages();            // "Adobe DNG Images"
