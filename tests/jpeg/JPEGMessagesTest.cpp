// SPDX-License-Identifier: GPL-2.0-or-later
// The library's messages: the error of a damaged or foreign file carries, besides "JPEG error #N",
// the library's code and its text in the library's own words (djpeg's message for the same
// bytes), and the text for the user; the library's texts are formatted within their bounds.

#include "JPEGCodec_p.h"
#include "JPEGImage.h"
#include "JPEGMessages.h"
#include "JpegFixtures.h"

#include <gtest/gtest.h>

namespace {

const QByteArray& Baseline()
{
    static const QByteArray bytes = Cjpeg(TestPicture(64, 48));
    return bytes;
}

// The position of the first segment with the marker (its 0xFF), walking the segments from the
// start of image up to the first scan; -1 when there is none.
qsizetype SegmentAt(const QByteArray& jpeg, uint8_t marker)
{
    for (qsizetype pos = 2; pos + 3 < jpeg.size();) {
        const auto found = static_cast<uint8_t>(jpeg[pos + 1]);
        if (found == marker)
            return pos;
        if (found == 0xDA)
            return -1;
        pos += 2 + (static_cast<uint8_t>(jpeg[pos + 2]) << 8 | static_cast<uint8_t>(jpeg[pos + 3]));
    }
    return -1;
}

QByteArray Patched(QByteArray jpeg, qsizetype at, char byte)
{
    jpeg[at] = byte;
    return jpeg;
}

// The library's own format_message, from its standard error manager, for the code and parameters.
QString StandardText(int code, std::initializer_list<int> params)
{
    jpeg_decompress_struct d {};
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    err.msg_code = code;
    std::copy(params.begin(), params.end(), err.msg_parm.i);
    char text[JMSG_LENGTH_MAX];
    (*err.format_message)(reinterpret_cast<j_common_ptr>(&d), text);
    return QString::fromLatin1(text);
}

} // namespace

TEST(JPEGMessages, DamagedFilesRaiseTheLibrarysMessage)
{
    const QByteArray& jpeg = Baseline();
    const qsizetype frame = SegmentAt(jpeg, 0xC0);
    const qsizetype scan = SegmentAt(jpeg, 0xDA);
    ASSERT_GT(frame, 0);
    ASSERT_GT(scan, 0);
    enum TWhere { AtLoad, AtDecode };
    struct Case {
        const char* Name;
        QByteArray Bytes;
        int Code;
        TWhere Where;
    };
    const Case cases[] = {
        { "not a JPEG", QByteArray("BM not a JPEG at all"), JERR_NO_SOI, AtLoad },
        { "empty file", QByteArray(), JERR_INPUT_EMPTY, AtDecode },
        { "two start-of-image markers", jpeg.left(2) + jpeg, JERR_SOI_DUPLICATE, AtLoad },
        // The length byte of the frame header one more than its fields take.
        { "frame header with a bad length", Patched(jpeg, frame + 3, char(jpeg[frame + 3] + 1)), JERR_BAD_LENGTH, AtLoad },
        { "marker 0x02 after the start of image", jpeg.left(2) + QByteArray("\xFF\x02", 2) + jpeg.mid(2),
            JERR_UNKNOWN_MARKER, AtLoad },
        { "lossless frame", Patched(jpeg, frame + 1, '\xC3'), JERR_SOF_UNSUPPORTED, AtLoad },
        // The first component of the scan (its selector byte after the length, the component
        // count and the component's id) names DC and AC table 3, which no file defines.
        { "scan naming an undefined Huffman table", Patched(jpeg, scan + 6, '\x33'), JERR_NO_HUFF_TABLE, AtDecode },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString expected = DjpegMessage(c.Bytes);
        ASSERT_FALSE(expected.isEmpty()) << "djpeg read the bytes without a word";
        TJPEGImage image;
        bool loaded = false;
        try {
            auto stream = StreamOf(c.Bytes);
            image.ReadFromStream(*stream);
            loaded = true;
            image.DecodedBitmap();
            ADD_FAILURE() << "decoded";
        } catch (const EJPEG& e) {
            EXPECT_EQ(loaded, c.Where == AtDecode);
            EXPECT_EQ(e.Message(), QStringLiteral("JPEG error #%1").arg(c.Code));
            EXPECT_EQ(e.Code(), c.Code);
            EXPECT_EQ(e.LibraryText(), expected);
            // Without a translation the text for the user is the library's own wording, each
            // parameter in its place and written as the library writes it.
            EXPECT_EQ(JPEGMessageText(e.LibraryMessage()), expected);
        }
    }
}

// Each library text, formatted from the code and parameters, reads as the library's own
// format_message writes it: hexadecimal of more than two digits, an unsigned conversion of a
// negative value, a character, a code outside the table.
TEST(JPEGMessages, LibraryTextsReadAsTheLibraryFormatsThem)
{
    struct Case {
        int Code;
        std::initializer_list<int> Params;
    };
    const Case cases[] = {
        { JERR_NO_SOI, { 0x42, 0x4D } },
        { JERR_UNKNOWN_MARKER, { 0x1FF } },
        { JERR_IMAGE_TOO_BIG, { -1 } },
        { JERR_BAD_PROGRESSION, { 1, 63, 0, 2 } },
        { JWRN_EXTRANEOUS_DATA, { 3, 0xD9 } },
        { JERR_BAD_DROP_SAMPLING, { 1, 2, 1, 1, 1, 'h' } },
        { JWRN_JPEG_EOF, {} },
        { JMSG_LASTMSGCODE + 7, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Code);
        const EJPEG e = EJPEG::WithCode(c.Code, c.Params);
        EXPECT_EQ(e.Message(), QStringLiteral("JPEG error #%1").arg(c.Code));
        EXPECT_EQ(e.Code(), c.Code);
        EXPECT_EQ(e.LibraryText(), StandardText(c.Code, c.Params));
        if (c.Code < JMSG_LASTMSGCODE) {
            EXPECT_TRUE(std::equal(c.Params.begin(), c.Params.end(), e.LibraryMessage().Params.begin()));
        }
    }
    EXPECT_EQ(EJPEG(QStringLiteral("ours")).Code(), 0) << "not the library's";
    EXPECT_TRUE(EJPEG(QStringLiteral("ours")).LibraryText().isEmpty());
}

// A string parameter need not end within its array: it is read no further, even when the bytes
// after it are not zero. A message without a translation is the library's own text.
TEST(JPEGMessages, AStringParameterIsReadNoFurtherThanItsArray)
{
    TCodec codec(ckDecompress, nullptr);
    const j_common_ptr cinfo = codec.Context().Common();
    try {
        InLibrary(codec.Error(), [&] {
            std::memset(cinfo->err->msg_parm.s, 'x', JMSG_STR_PARM_MAX);
            cinfo->err->trace_level = 0x79797979; // the field after the array: "yyyy"
            cinfo->err->msg_code = JERR_TFILE_CREATE;
            (*cinfo->err->error_exit)(cinfo);
        });
        FAIL();
    } catch (const EJPEG& e) {
        const QString name(JMSG_STR_PARM_MAX, u'x');
        EXPECT_EQ(e.Code(), JERR_TFILE_CREATE);
        EXPECT_EQ(e.LibraryMessage().Str, name);
        EXPECT_EQ(e.LibraryText(), QStringLiteral("Failed to create temporary file ") + name);
        EXPECT_EQ(JPEGMessageText(e.LibraryMessage()), e.LibraryText());
    }
}
