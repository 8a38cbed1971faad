// SPDX-License-Identifier: GPL-2.0-or-later
#include "metadata/JxlBoxes_p.h"

#include "Exceptions.h"
#include "metadata/Exiv2Access_p.h"

#include <QList>
#include <cstring>

using namespace MetadataAccess;

namespace {

// The container's first box: its size (12), "JXL " and a fixed signature.
const QByteArray ContainerSignature("\x00\x00\x00\x0C" "JXL \x0D\x0A\x87\x0A", 12);
// The two bytes a bare codestream starts with.
const QByteArray CodestreamSignature("\xFF\x0A", 2);
// The file type box of the container: "jxl " as the major brand, version 0, "jxl " compatible.
const QByteArray FileTypeBox("\x00\x00\x00\x14" "ftypjxl \x00\x00\x00\x00" "jxl ", 20);

struct TBox {
    QByteArray Type;
    qsizetype Start = 0;   // of its header
    qsizetype Payload = 0; // where its payload starts
    qsizetype End = 0;     // one past its last byte
};

uint64_t BigEndian(const QByteArray& bytes, qsizetype at, int width)
{
    uint64_t value = 0;
    for (int i = 0; i < width; ++i)
        value = value << 8 | uchar(bytes[at + i]);
    return value;
}

QByteArray BigEndian32(uint32_t value)
{
    const char bytes[4] = { char(value >> 24), char(value >> 16), char(value >> 8), char(value) };
    return QByteArray(bytes, 4);
}

[[noreturn]] void RaiseDamaged()
{
    throw EInvalidGraphic(Tr(QT_TRANSLATE_NOOP("Metadata", "The boxes of the JPEG XL file are damaged.")));
}

// The container's boxes, each within the file: a size of 1 has a 64-bit size follow the type,
// 0 runs to the end of the file.
QList<TBox> Boxes(const QByteArray& file)
{
    QList<TBox> boxes;
    qsizetype at = 0;
    while (at < file.size()) {
        if (file.size() - at < 8)
            RaiseDamaged();
        TBox box { file.mid(at + 4, 4), at, at + 8, 0 };
        uint64_t size = BigEndian(file, at, 4);
        if (size == 1) {
            if (file.size() - at < 16)
                RaiseDamaged();
            size = BigEndian(file, at + 8, 8);
            box.Payload = at + 16;
        } else if (size == 0) {
            size = uint64_t(file.size() - at);
        }
        if (size < uint64_t(box.Payload - at) || size > uint64_t(file.size() - at))
            RaiseDamaged();
        box.End = at + qsizetype(size);
        boxes.append(box);
        at = box.End;
    }
    return boxes;
}

QByteArray Payload(const QByteArray& file, const TBox& box) { return file.mid(box.Payload, box.End - box.Payload); }

QByteArray XmlBox(const QByteArray& packet)
{
    if (packet.size() > 0x7FFFFFFF - 8)
        throw EInvalidGraphicOperation(Tr(QT_TRANSLATE_NOOP("Metadata", "The XMP packet is too large.")));
    return BigEndian32(uint32_t(8 + packet.size())) + "xml " + packet;
}

// The box that holds the XMP packet, or -1; raises when it cannot be rewritten in place.
qsizetype XmlBoxIndex(const QByteArray& file, const QList<TBox>& boxes)
{
    qsizetype found = -1;
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        const TBox& box = boxes[i];
        const bool compressed = box.Type == "brob" && file.mid(box.Payload, 4) == "xml ";
        if (compressed || (box.Type == "xml " && found >= 0))
            throw EInvalidGraphicOperation(Tr(QT_TRANSLATE_NOOP("Metadata", "The XMP packet of this JPEG XL file cannot be rewritten in place.")));
        if (box.Type == "xml ")
            found = i;
    }
    return found;
}

bool IsContainer(const QByteArray& file) { return file.startsWith(ContainerSignature); }

} // namespace

bool IsJxl(const QByteArray& file) { return IsContainer(file) || file.startsWith(CodestreamSignature); }

QByteArray JxlXmpPacket(const QByteArray& file)
{
    if (!IsContainer(file))
        return QByteArray();
    const QList<TBox> boxes = Boxes(file);
    const qsizetype xml = XmlBoxIndex(file, boxes);
    return xml < 0 ? QByteArray() : Payload(file, boxes[xml]);
}

QByteArray JxlWithXmpPacket(const QByteArray& file, const QByteArray& packet)
{
    if (!IsContainer(file)) {
        if (!file.startsWith(CodestreamSignature) || file.size() > 0x7FFFFFFF - 8)
            RaiseDamaged();
        return ContainerSignature + FileTypeBox + XmlBox(packet) + BigEndian32(uint32_t(8 + file.size())) + "jxlc" + file;
    }
    const QList<TBox> boxes = Boxes(file);
    const qsizetype xml = XmlBoxIndex(file, boxes);
    if (xml >= 0)
        return file.left(boxes[xml].Start) + XmlBox(packet) + file.mid(boxes[xml].End);
    for (const TBox& box : boxes)
        if (box.Type == "jxlc" || box.Type == "jxlp")
            return file.left(box.Start) + XmlBox(packet) + file.mid(box.Start);
    RaiseDamaged();
}

QByteArray JxlCodestream(const QByteArray& file)
{
    if (!IsContainer(file))
        return file;
    try {
        QByteArray codestream;
        for (const TBox& box : Boxes(file)) {
            if (box.Type == "jxlc")
                codestream += Payload(file, box);
            else if (box.Type == "jxlp")
                codestream += Payload(file, box).mid(4);
        }
        return codestream;
    } catch (const EInvalidGraphic&) {
        return QByteArray();
    }
}
