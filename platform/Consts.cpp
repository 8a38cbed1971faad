#include "Consts.h"

#include <QCoreApplication>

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

static QString Tr(const char* text) { return QCoreApplication::translate("Consts", text); }

QString SAssignError() { return Tr("Cannot assign a %s to a %s"); }
QString SReadError() { return Tr("Stream read error"); }
QString SWriteError() { return Tr("Stream write error"); }
QString SMemoryStreamError() { return Tr("Out of memory while expanding memory stream"); }
QString SFOpenError() { return Tr("Cannot open file %s"); }
QString SFCreateError() { return Tr("Cannot create file %s"); }
QString SUnknownExtension() { return Tr("Unknown picture file extension (.%s)"); }
QString SInvalidBitmap() { return Tr("Bitmap image is not valid"); }
QString SInvalidIcon() { return Tr("Icon image is not valid"); }
QString SInvalidMetafile() { return Tr("Metafile is not valid"); }
QString SInvalidOp() { return Tr("Invalid floating point operation"); }
QString SZeroDivide() { return Tr("Floating point division by zero"); }
QString SRangeError() { return Tr("Range check error"); }
QString SOutOfMemory() { return Tr("Out of memory"); }
QString SUnknownClipboardFormat() { return Tr("Unsupported clipboard format"); }
QString SOperationAborted() { return Tr("Operation aborted"); }
QString SAllFilter() { return Tr("All"); }
