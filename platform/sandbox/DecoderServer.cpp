// SPDX-License-Identifier: GPL-2.0-or-later
#include "sandbox/DecoderServer.h"

#include "Bitmap.h"
#include "Canvas.h"
#include "Exceptions.h"
#include "FileFormats.h"
#include "LibRawFile_p.h"
#include "Metafile.h"
#include "RasterImage.h"
#include "RawImage.h"
#include "Streams.h"
#include "sandbox/DecoderMessages_p.h"
#include "sandbox/PixelTransfer_p.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QImageReader>
#include <QPainter>
#include <libheif/heif.h>
#include <memory>
#include <new>
#include <unistd.h>

namespace sandbox {

namespace {

// The picture last opened, kept for the next request about it.
struct TSession {
    std::unique_ptr<TSealedMap> Map; // a RAW file's bytes, which its graphic reads in place
    // The reuse key, together with ClassName. It counts only while Graphic is set, since a fresh
    // session also holds 0 here.
    uint64_t Id = 0;
    QString ClassName;
    std::unique_ptr<TGraphic> Graphic;
    // Made by the first frame request and kept, so the next frames of the same picture go on from
    // its state. It goes with the session when another picture is opened.
    std::unique_ptr<TFrameReader> Reader;
};

// Finds the class by its registered name, so a request can create nothing outside the formats
// list. An unknown name is answered as an invalid graphic, and the helper goes on serving.
std::unique_ptr<TGraphic> NewGraphic(const QString& className)
{
    for (const TFileFormat& format : TFileFormatsList::Instance().Formats())
        if (QString::fromLatin1(format.GraphicClass.Info->Name) == className)
            return format.GraphicClass.Create();
    throw EInvalidGraphic(QStringLiteral("No decoder for %1").arg(className));
}

// Gives the session's picture when id and class name both match, else reads the file from the
// request's first descriptor. The reference holds until the session is next replaced.
TGraphic& Opened(TSession& session, uint64_t id, const QString& className, const std::vector<TFd>& fds)
{
    if (session.Graphic && session.Id == id && session.ClassName == className)
        return *session.Graphic;
    // Emptied before the new file is read: the two pictures are not held together, and if the read
    // throws, Graphic stays null, so a repeat of the request reads the file again instead of
    // finding a half-read picture.
    session = TSession();
    if (fds.empty())
        throw EWire();
    const qsizetype limit = qsizetype(std::min<int64_t>(TBitmap::MaxBytes(), MaxBodyBytes * 64));
    std::unique_ptr<TGraphic> graphic = NewGraphic(className);
    if (auto* raw = dynamic_cast<TRawImage*>(graphic.get())) {
        // A RAW file, mostly sensor data, is read where it lies, not copied three times.
        session.Map = std::make_unique<TSealedMap>(fds.front().Get(), limit);
        // The map is stored in the session, not in a local, because the graphic goes on reading
        // from it after this function returns.
        raw->LoadBytes(session.Map->Bytes());
    } else {
        const QByteArray bytes = ReadSealedBytes(fds.front().Get(), limit);
        TMemoryStream stream;
        stream.WriteBuffer(bytes.constData(), bytes.size());
        stream.SetPosition(0);
        graphic->ReadFromStream(stream);
    }
    // The key and the graphic are set only once the read has succeeded; a throw above leaves
    // nothing that a later request could match.
    session.Id = id;
    session.ClassName = className;
    session.Graphic = std::move(graphic);
    return *session.Graphic;
}

// Writes a tag for the kind of header, then the fields of that kind. The reading side must take
// them in the same order.
void WriteHeader(TWireWriter& writer, TGraphic& graphic)
{
    if (const auto* raw = dynamic_cast<const TRawImage*>(&graphic)) {
        writer.U32(hkRaw);
        WriteRawFacts(writer, raw->Facts());
        return;
    }
    if (auto* raster = dynamic_cast<TRasterImage*>(&graphic)) {
        writer.U32(hkRaster);
        WriteInfo(writer, raster->Info());
        QList<QSize> pages;
        if (raster->Info().Sequence == isPages) {
            // A page's size is known only with that page selected, so each is selected in turn. A
            // picture of 3 pages writes 3 and then three sizes, unless MaxPageSizes is lower; one
            // that is not a picture of pages writes just 0.
            for (int i = 0; i < std::min(raster->Info().Count, MaxPageSizes); ++i) {
                raster->SetImageIndex(i);
                pages.append(QSize(raster->Width(), raster->Height()));
            }
            // The graphic stays in the session for later requests, so it is put back on its first
            // page.
            raster->SetImageIndex(0);
        }
        writer.U32(uint32_t(pages.size()));
        for (QSize size : pages)
            writer.Size(size);
        return;
    }
    writer.U32(hkDrawing);
    writer.Size(QSize(graphic.Width(), graphic.Height()));
}

// The class name comes from the request, so a RAW request may name another class. That counts as a
// broken message and ends the serving, not as a failed picture.
const TRawImage& RawOf(const TGraphic& graphic)
{
    const auto* raw = dynamic_cast<const TRawImage*>(&graphic);
    if (!raw)
        throw EWire();
    return *raw;
}

// Sends a development's progress as it goes, once for each percentage.
TRawProgress ProgressSender(int socket)
{
    // Starts at -1 so that 0 is sent too: reports of 0, 0, 1 make two messages. The answer is true
    // each time, so a development is never cancelled from in here; if the message cannot be sent,
    // the process ends.
    return [socket, last = -1](int percent) mutable {
        if (percent == last)
            return true;
        last = percent;
        TWireWriter writer;
        writer.U32(rpProgress);
        writer.U32(uint32_t(percent));
        if (!SendMessage(socket, writer.Data()))
            _exit(0);
        return true;
    };
}

// A drawing at the size on transparency, as the graphic draws itself on a canvas.
QImage Drawn(TGraphic& graphic, QSize size, bool& drewSomething)
{
    // The size comes from the request, so it is checked before anything is allocated. A refusal
    // takes the out-of-memory path, which also drops the open picture.
    if (size.width() <= 0 || size.height() <= 0
        || TBitmap::BytesNeeded(size.width(), size.height(), pf32bit) > TBitmap::MaxBytes())
        throw EOutOfMemory();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        throw EOutOfMemory();
    // A new QImage's pixels are uninitialised; without this, whatever the drawing leaves uncovered
    // would show garbage.
    image.fill(Qt::transparent);
    {
        // The inner scope ends the canvas and then the painter before the image is handed on.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        TCanvas canvas(painter);
        graphic.DrawInto(canvas, Rect(0, 0, size.width(), size.height()));
    }
    const auto* metafile = dynamic_cast<const TMetafile*>(&graphic);
    // Asked only after the drawing above. A graphic that is not a metafile counts as having drawn
    // something.
    drewSomething = !metafile || !metafile->DrawsNothing();
    return image;
}

// When the reply cannot be sent there is nobody left to serve, so the process ends at once,
// without destructors.
void Reply(int socket, TWireWriter& writer, const std::vector<int>& fds = {})
{
    if (!SendMessage(socket, writer.Data(), fds))
        _exit(0);
}

// Writes the number of lines, then the lines, in done and failed replies alike. Lines past
// MaxRecordLines are dropped and long ones cut, which bounds the reply's size.
void WriteRecord(TWireWriter& writer)
{
    const QStringList record = TakeTrappedCalls();
    const int lines = std::min<int>(int(record.size()), MaxRecordLines);
    writer.U32(uint32_t(lines));
    for (int i = 0; i < lines; ++i)
        writer.Text(record[i].left(512));
}

// The record comes before the failure's kind and message, in the same place as in a done reply, so
// it can be read before the two part ways.
void Fail(int socket, TFailureKind kind, const QString& message)
{
    TWireWriter writer;
    writer.U32(rpFailed);
    WriteRecord(writer);
    writer.U32(kind);
    writer.Text(message.left(2000));
    Reply(socket, writer);
}

// Reads the kind, id and class name common to all requests, opens the picture, then reads the
// fields of the kind. The reply is built in `writer` and sent only at the end, so an exception on
// the way discards it and ServeDecodes sends a failure instead.
void Answer(int socket, TSession& session, const TMessage& message)
{
    TWireReader reader(message.Body);
    const uint32_t kind = reader.U32();
    const uint64_t id = reader.U64();
    const QString className = reader.Text(256);
    TGraphic& graphic = Opened(session, id, className, message.Fds);
    TWireWriter writer;
    writer.U32(rpDone);
    switch (kind) {
    case rqOpen:
        reader.End();
        WriteRecord(writer);
        WriteHeader(writer, graphic);
        Reply(socket, writer);
        return;
    case rqFrame: {
        const int index = reader.I32();
        reader.End();
        auto* raster = dynamic_cast<TRasterImage*>(&graphic);
        if (!raster)
            throw EWire();
        if (!session.Reader)
            session.Reader = raster->NewFrameReader();
        const TImageFrame frame = session.Reader->Read(index);
        TWireWriter pixels;
        // The pixels travel in the descriptor and only their description in the message. `fd` owns
        // the descriptor and must live until Reply has sent it.
        const TFd fd = SharedPixels(frame.Image, pixels);
        if (!fd.IsValid())
            throw EOutOfMemory();
        // Written after the decoding, so that calls trapped during it are in this reply.
        WriteRecord(writer);
        writer.I32(frame.Delay);
        writer.Bytes(frame.IccProfile);
        writer.Bytes(pixels.Data());
        Reply(socket, writer, { fd.Get() });
        return;
    }
    case rqDraw: {
        const QSize size = reader.Size();
        reader.End();
        bool drewSomething = true;
        const QImage image = Drawn(graphic, size, drewSomething);
        TWireWriter pixels;
        const TFd fd = SharedPixels(image, pixels);
        if (!fd.IsValid())
            throw EOutOfMemory();
        WriteRecord(writer);
        writer.U32(drewSomething);
        writer.Bytes(pixels.Data());
        Reply(socket, writer, { fd.Get() });
        return;
    }
    case rqRawPreview: {
        reader.End();
        const TRawPreview preview = RawOf(graphic).Preview();
        WriteRecord(writer);
        // An embedded JPEG is passed on as it is, undecoded, and is preferred to a bitmap. The tag
        // tells the receiver which of the two follows, or that there is no preview.
        if (!preview.Jpeg.isEmpty()) {
            const TFd fd = SealedBytes(preview.Jpeg.constData(), preview.Jpeg.size(), "preview");
            if (!fd.IsValid())
                throw EOutOfMemory();
            writer.U32(rpJpeg);
            Reply(socket, writer, { fd.Get() });
        } else if (!preview.Bitmap.isNull()) {
            TWireWriter pixels;
            const TFd fd = SharedPixels(preview.Bitmap, pixels);
            if (!fd.IsValid())
                throw EOutOfMemory();
            writer.U32(rpBitmap);
            writer.Bytes(pixels.Data());
            Reply(socket, writer, { fd.Get() });
        } else {
            writer.U32(rpNone);
            Reply(socket, writer);
        }
        return;
    }
    case rqDevelop: {
        const uint32_t how = reader.U32();
        reader.End();
        // Checked before the cast below, which would turn any number into an enum value.
        if (how > rdHalf)
            throw EWire();
        // Progress messages go out on the same socket while this runs, so the receiver must expect
        // any number of them before the done or failed reply.
        const QImage image = RawOf(graphic).Develop(TRawDevelopment(how), ProgressSender(socket));
        TWireWriter pixels;
        const TFd fd = SharedPixels(image, pixels);
        if (!fd.IsValid())
            throw EOutOfMemory();
        WriteRecord(writer);
        writer.Bytes(pixels.Data());
        Reply(socket, writer, { fd.Get() });
        return;
    }
    default:
        throw EWire();
    }
}

} // namespace

} // namespace sandbox

using namespace sandbox;

// Must run before SealProcess: it makes the libraries load now what they would otherwise open at
// first use, when the process is already sealed.
void PrepareDecoders()
{
    // libheif looks for its plugins once, at its first use.
    heif_init(nullptr);
    rawfile::Prepare();
    // Each plugin is loaded when a reader of its format is first made; what the readers say of
    // the empty data they are shown is no news.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QBuffer empty;
    empty.open(QIODevice::ReadOnly);
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        QImageReader reader(&empty, format);
        reader.canRead();
    }
    // The handler is process-wide, so the silent one is taken off as soon as the readers have been
    // tried.
    qInstallMessageHandler(previous);
    // A font's file is opened when a glyph of it is first drawn.
    QImage scratch(16, 16, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    const QStringList families { QStringLiteral("Sans Serif"), QStringLiteral("Serif"), QStringLiteral("Monospace"),
        QStringLiteral("Arial"), QStringLiteral("Helvetica"), QStringLiteral("Times New Roman"), QStringLiteral("Times"),
        QStringLiteral("Courier New"), QStringLiteral("Courier"), QStringLiteral("Verdana"), QStringLiteral("Tahoma"),
        QStringLiteral("Calibri"), QStringLiteral("Cambria"), QStringLiteral("Segoe UI"), QStringLiteral("Symbol"),
        QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Serif"), QStringLiteral("DejaVu Sans Mono") };
    // Each style of a family may be a file of its own, hence all four: 18 families make 72 draws.
    // For a family that is not installed, Qt picks a substitute, and that one is loaded.
    for (const QString& family : families)
        for (const bool bold : { false, true })
            for (const bool italic : { false, true }) {
                QFont font(family);
                font.setBold(bold);
                font.setItalic(italic);
                painter.setFont(font);
                painter.drawText(0, 12, QStringLiteral("Ag"));
            }
}

// Reports the seal's outcome first, then takes one request at a time until receiving fails or a
// message is malformed. Returning means the helper is finished.
void ServeDecodes(int socket, const TSealReport& seal)
{
    {
        TWireWriter ready;
        ready.U32(rpReady);
        ready.U32(seal.Namespaces);
        ready.U32(seal.Filter);
        ready.Text(seal.Why);
        if (!SendMessage(socket, ready.Data()))
            return;
    }
    TSession session;
    for (;;) {
        TMessage message;
        if (ReceiveMessage(socket, std::chrono::milliseconds(-1), message) != TReceive::Received)
            return;
        // Without the filter no file is opened: each request is answered with the reason, and the
        // loop goes on.
        if (!seal.Filter) {
            Fail(socket, fkOther, QStringLiteral("the helper could not seal itself: %1").arg(seal.Why));
            continue;
        }
        try {
            Answer(socket, session, message);
        } catch (const EWire&) {
            // A malformed request gets no reply; returning ends the helper.
            return;
        } catch (const EOutOfMemory& e) {
            // Frees the open picture before answering. The next request for it must bring its file
            // again.
            session = TSession();
            Fail(socket, fkOutOfMemory, e.Message());
        } catch (const EInvalidGraphic& e) {
            // The session is kept here: after one bad frame the picture stays open for the next
            // request.
            Fail(socket, fkInvalidGraphic, e.Message());
        } catch (const Exception& e) {
            Fail(socket, fkOther, e.Message());
        } catch (const std::bad_alloc&) {
            // Has to stand before std::exception, its base class, which would otherwise catch it
            // and report fkOther with the session kept.
            session = TSession();
            Fail(socket, fkOutOfMemory, EOutOfMemory().Message());
        } catch (const std::exception& e) {
            Fail(socket, fkOther, QString::fromLocal8Bit(e.what()));
        }
    }
}

// The order matters: prepare while files can still be opened, then seal, then read the first
// request.
void RunDecoderHelper(int socket, int64_t memoryBytes)
{
    PrepareDecoders();
    const TSealReport seal = SealProcess(socket, memoryBytes);
    ServeDecodes(socket, seal);
    // No destructors, no exit handlers: nothing of the process is needed any more, and a
    // sanitizer's exit check would need calls the filter traps.
    _exit(0);
}

bool ParseHelperArguments(int argc, char** argv, int& socket, int64_t& memoryBytes)
{
    // Values that the last check refuses, so a missing argument fails like a bad one. For example,
    // --socket=3 --memory=5368709120 gives 3 and 5 GiB, while --socket=3 alone returns false.
    socket = -1;
    memoryBytes = 0;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        bool ok = true;
        if (argument.startsWith("--socket="))
            socket = argument.mid(9).toInt(&ok);
        else if (argument.startsWith("--memory="))
            memoryBytes = argument.mid(9).toLongLong(&ok);
        else
            return false;
        if (!ok)
            return false;
    }
    return socket >= 0 && memoryBytes > 0;
}
