// SPDX-License-Identifier: GPL-2.0-or-later
// SVG drawings: drawn at the size asked for, sharp at every size; compressed ones as plain
// ones; their size from the document; documents too large, bombs and damaged ones refused; and
// nothing outside the file drawn, however the document names it.

#include "Canvas.h"
#include "Exceptions.h"
#include "FormatFixtures.h"
#include "ImageMetadata_p.h"
#include "PlatformGuards.h"
#include "Streams.h"
#include "SvgImage.h"
#include "TestSetup.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// A gray square of 10 x 10 units in a drawing of 20 x 10: its left half.
const QByteArray Drawing = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10" viewBox="0 0 20 10">
<rect x="0" y="0" width="10" height="10" fill="#808080"/></svg>)";

QByteArray Gzipped(const QByteArray& data)
{
    z_stream stream {};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

QImage Drawn(TGraphic& graphic, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    TCanvas canvas(painter);
    canvas.StretchDraw(Rect(0, 0, size.width(), size.height()), &graphic);
    return image;
}

} // namespace

TEST(SvgImage, IsDrawnSharpAtEverySize)
{
    ImageFormatsGuard formats;
    for (const char* extension : { "svg", "svgz" }) {
        SCOPED_TRACE(extension);
        const auto svg = LoadBytes(extension, extension == QLatin1String("svg") ? Drawing : Gzipped(Drawing));
        EXPECT_EQ(QSize(svg->Width(), svg->Height()), QSize(20, 10));
        EXPECT_TRUE(svg->Transparent());
        for (const int scale : { 1, 3, 16 }) {
            SCOPED_TRACE(scale);
            // The square's edge falls between two pixels at every scale: no pixel is blurred.
            const QImage image = Drawn(*svg, QSize(20 * scale, 10 * scale));
            const int edge = 10 * scale;
            EXPECT_EQ(image.pixel(edge - 1, 5 * scale), qRgb(128, 128, 128));
            EXPECT_EQ(image.pixel(edge, 5 * scale), 0u) << "transparent";
        }
    }
}

TEST(SvgImage, TakesItsSizeFromTheDocument)
{
    ImageFormatsGuard formats;
    const struct {
        const char* Name;
        QByteArray Document;
        QSize Size;
    } cases[] = {
        { "width and height", R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="48"/>)", { 64, 48 } },
        { "a view box alone", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 30.5 10"/>)", { 31, 10 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto svg = LoadBytes("svg", c.Document);
        EXPECT_EQ(QSize(svg->Width(), svg->Height()), c.Size);
    }
}

TEST(SvgImage, RefusesDrawingsTooLargeAndBombsAndDamagedDocuments)
{
    ImageFormatsGuard formats;
    const QByteArray huge = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100000" height="100000"/>)";
    EXPECT_THROW(LoadBytes("svg", huge), EOutOfMemory) << "its bitmap would pass the limit";
    // A compressed document that inflates past the limit, from a few kilobytes.
    {
        MaxBytesGuard limit(int64_t(4) << 20);
        const QByteArray bomb = Gzipped(Drawing.left(Drawing.size() - 6) + QByteArray(int64_t(8) << 20, ' ') + "</svg>");
        EXPECT_LT(bomb.size(), 64 * 1024);
        EXPECT_THROW(LoadBytes("svgz", bomb), EOutOfMemory);
    }
    const std::pair<const char*, QByteArray> damaged[] = {
        { "empty", QByteArray() },
        { "not XML", QByteArray("\x89PNG\r\n\x1a\n", 8) },
        { "cut in half", Drawing.left(Drawing.size() / 2) },
        { "XML of no drawing", "<html><body/></html>" },
        { "a compressed document cut short", Gzipped(Drawing).left(20) },
        { "no size", R"(<svg xmlns="http://www.w3.org/2000/svg" width="0" height="0"/>)" },
    };
    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name);
        try {
            LoadBytes("svg", bytes);
            ADD_FAILURE() << "loaded";
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.Message().toStdString(), "SVG image is not valid");
        }
    }
}

TEST(SvgImage, WritesBackTheBytesItReadAndCopiesDrawAlike)
{
    ImageFormatsGuard formats;
    const QByteArray compressed = Gzipped(Drawing);
    const auto svg = LoadBytes("svgz", compressed);
    TMemoryStream out;
    svg->WriteToStream(out);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(out.Memory()), out.Size()), compressed);
    TSvgImage copy;
    copy.CopyFrom(svg.get());
    EXPECT_EQ(Drawn(copy, { 40, 20 }), Drawn(*svg, { 40, 20 }));
    EXPECT_THROW(copy.SetWidth(8), EInvalidGraphicOperation);
}

namespace {

QByteArray PngOf(QColor color)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Changes the working folder for its lifetime: Qt SVG reads a relative name from there.
struct WorkingFolderGuard {
    explicit WorkingFolderGuard(const QString& folder) { QDir::setCurrent(folder); }
    ~WorkingFolderGuard() { QDir::setCurrent(Saved); }
    QString Saved = QDir::currentPath();
};

} // namespace

// A drawing of 20 x 10 whose left half is blue, with a reference to something outside the file
// on its right half: only the blue half is drawn, whichever way the reference is made, and the
// drawing counts what it left out. A picture embedded in the file and an element of the file
// itself are drawn. An image naming a named pipe is never read.
TEST(SvgImage, DrawsNothingThatLiesOutsideItsFile)
{
    ImageFormatsGuard formats;
    QTemporaryDir folder;
    const QString red = folder.filePath(QStringLiteral("red.png"));
    QFile png(red);
    ASSERT_TRUE(png.open(QIODevice::WriteOnly));
    png.write(PngOf(Qt::red));
    png.close();
    const QString sheet = folder.filePath(QStringLiteral("red.css"));
    QFile css(sheet);
    ASSERT_TRUE(css.open(QIODevice::WriteOnly));
    css.write(".outside { fill: red; }");
    css.close();
    const NamedPipe pipe(folder.filePath(QStringLiteral("pipe.png")));
    const WorkingFolderGuard working(folder.path());

    const QByteArray start = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="20" height="10">)";
    const QByteArray blue = R"(<rect width="10" height="10" fill="blue"/>)";
    const auto image = [](const QByteArray& href) { return R"(<image x="10" width="10" height="10" xlink:href=")" + href + R"("/>)"; };
    const QByteArray nested = start + image(red.toUtf8()) + "</svg>";
    const QByteArray classed = R"(<rect class="outside" x="10" width="10" height="10"/>)";
    const struct {
        const char* Name;
        QByteArray Document;
        QColor Right; // the right half as drawn
        int LeftOut;
    } cases[] = {
        { "an absolute path", start + blue + image(red.toUtf8()) + "</svg>", Qt::transparent, 1 },
        { "a file: URL", start + blue + image("file://" + red.toUtf8()) + "</svg>", Qt::transparent, 1 },
        { "a relative name", start + blue + image("red.png") + "</svg>", Qt::transparent, 1 },
        { "an href without a prefix", start + blue + R"(<image x="10" width="10" height="10" href="red.png"/></svg>)", Qt::transparent, 1 },
        { "an http: URL", start + blue + image("http://127.0.0.1:9/red.png") + "</svg>", Qt::transparent, 1 },
        { "a named pipe", start + blue + image(pipe.Path().toUtf8()) + "</svg>", Qt::transparent, 1 },
        { "a drawing embedded that names a file", start + blue + image("data:image/svg+xml;base64," + nested.toBase64()) + "</svg>",
            Qt::transparent, 1 },
        { "a use of another document", start + blue + R"(<use x="10" xlink:href="other.svg#r"/></svg>)", Qt::transparent, 1 },
        { "a style sheet instruction", R"(<?xml-stylesheet type="text/css" href=")" + sheet.toUtf8() + R"("?>)" + start + blue + classed + "</svg>",
            Qt::black, 1 },
        { "a style sheet import", start + "<style>@import url(" + sheet.toUtf8() + ");</style>" + blue + classed + "</svg>", Qt::black, 1 },
        { "a fill from another document", start + blue + R"svg(<rect x="10" width="10" height="10" fill="url(other.svg#g)"/></svg>)svg",
            Qt::transparent, 1 },
        { "an entity of another file", "<!DOCTYPE svg [<!ENTITY outside SYSTEM \"" + red.toUtf8() + "\">]>" + start + blue + "<desc>&outside;</desc></svg>",
            Qt::transparent, 1 },
        { "a picture embedded", start + blue + image("data:image/png;base64," + PngOf(Qt::green).toBase64()) + "</svg>", Qt::green, 0 },
        { "an element of the file", start + R"(<rect id="b" width="10" height="10" fill="blue"/><use x="10" xlink:href="#b"/></svg>)",
            Qt::blue, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto loaded = LoadBytes("svg", c.Document);
        const auto* svg = dynamic_cast<const TSvgImage*>(loaded.get());
        ASSERT_TRUE(svg);
        EXPECT_EQ(svg->LeftOut(), c.LeftOut);
        const QImage drawn = Drawn(*loaded, QSize(20, 10));
        EXPECT_EQ(drawn.pixelColor(5, 5), QColor(Qt::blue));
        EXPECT_EQ(drawn.pixelColor(15, 5), c.Right);
    }
    EXPECT_FALSE(pipe.Waited());
}
