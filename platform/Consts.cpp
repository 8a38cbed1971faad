// SPDX-License-Identifier: GPL-2.0-or-later
#include "Consts.h"

QString Format(const QString& format, std::initializer_list<QVariant> args)
{
    const std::vector<QVariant> values(args);
    QString out;
    out.reserve(format.size() + 16);
    size_t next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c != u'%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        qsizetype j = i + 1;
        if (format[j] == u'%') {
            out += u'%';
            i = j;
            continue;
        }
        // An optional index "N:".
        qsizetype k = j;
        while (k < format.size() && format[k].isDigit())
            ++k;
        if (k < format.size() && k > j && format[k] == u':') {
            next = format.mid(j, k - j).toUInt();
            j = k + 1;
        }
        if (j >= format.size()) {
            out += format.mid(i);
            break;
        }
        const QChar kind = format[j].toLower();
        const QVariant* value = next < values.size() ? &values[next] : nullptr;
        ++next;
        if (!value)
            out += u'?';
        else if (kind == u's')
            out += value->toString();
        else if (kind == u'd')
            out += QString::number(value->toLongLong());
        else if (kind == u'u')
            out += QString::number(value->toULongLong());
        else if (kind == u'x')
            out += QString::number(value->toULongLong(), 16).toUpper();
        else
            out += u'?';
        i = j;
    }
    return out;
}

QString SAssignError() { return Consts::tr("Cannot assign a %s to a %s"); }
QString SReadError() { return Consts::tr("Stream read error"); }
QString SWriteError() { return Consts::tr("Stream write error"); }
QString SMemoryStreamError() { return Consts::tr("Out of memory while expanding memory stream"); }
QString SFOpenError() { return Consts::tr("Cannot open file %s"); }
QString SFCreateError() { return Consts::tr("Cannot create file %s"); }
QString SUnknownExtension() { return Consts::tr("Unknown picture file extension (.%s)"); }
QString SInvalidBitmap() { return Consts::tr("Bitmap image is not valid"); }
QString SInvalidIcon() { return Consts::tr("Icon image is not valid"); }
QString SInvalidMetafile() { return Consts::tr("Metafile is not valid"); }
QString SInvalidOp() { return Consts::tr("Invalid floating point operation"); }
QString SZeroDivide() { return Consts::tr("Floating point division by zero"); }
QString SRangeError() { return Consts::tr("Range check error"); }
QString SOutOfMemory() { return Consts::tr("Out of memory"); }
QString SUnknownClipboardFormat() { return Consts::tr("Unsupported clipboard format"); }
QString SOperationAborted() { return Consts::tr("Operation aborted"); }
QString SAllFilter() { return Consts::tr("All"); }
QString SScanLine() { return Consts::tr("Scan line index out of range"); }
QString SChangeIconSize() { return Consts::tr("Cannot change the size of an icon"); }
QString SIconToClipboard() { return Consts::tr("Clipboard does not support Icons"); }
QString SVMetafiles() { return Consts::tr("Metafiles"); }
QString SVEnhMetafiles() { return Consts::tr("Enhanced Metafiles"); }
QString SVIcons() { return Consts::tr("Icons"); }
QString SVBitmaps() { return Consts::tr("Bitmaps"); }

QString SChangeImageSize() { return Consts::tr("Cannot change the size of this picture"); }
QString SInvalidImage() { return Consts::tr("%s image is not valid"); }
QString SInvalidImageBecause() { return Consts::tr("%s image is not valid: %s"); }
QString SVPngImages() { return Consts::tr("PNG Images"); }
QString SVGifImages() { return Consts::tr("GIF Images"); }
QString SVWebPImages() { return Consts::tr("WebP Images"); }
QString SVTiffImages() { return Consts::tr("TIFF Images"); }
QString SVSvgDrawings() { return Consts::tr("SVG Drawings"); }
QString SVSvgzDrawings() { return Consts::tr("Compressed SVG Drawings"); }
QString SVHeifImages() { return Consts::tr("HEIF Images"); }
QString SVAvifImages() { return Consts::tr("AVIF Images"); }
QString SVJxlImages() { return Consts::tr("JPEG XL Images"); }
QString SVTgaImages() { return Consts::tr("TGA Images"); }
QString SVIcnsImages() { return Consts::tr("Apple Icon Images"); }
QString SVWbmpImages() { return Consts::tr("WBMP Images"); }
QString SRawError() { return Consts::tr("RAW: %s"); }
QString SRawEmptyFile() { return Consts::tr("the file is empty"); }
QString SRawNoImage() { return Consts::tr("the file holds no picture LibRaw can develop"); }
QString SRawPreviewPastEnd() { return Consts::tr("the embedded preview lies past the end of the file"); }
QString SRawDataEnds() { return Consts::tr("the image data ends before the picture does"); }
QString SRawDataDamaged() { return Consts::tr("the image data is damaged at byte %d"); }
QString SVRawImages() { return Consts::tr("%s RAW Images"); }
QString SVDngImages() { return Consts::tr("Adobe DNG Images"); }
