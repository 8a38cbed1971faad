// SPDX-License-Identifier: GPL-2.0-or-later
// The library's messages: their English text formatted from the library's table, and the texts
// of the common ones in the user's language.

#include "JPEGMessages.h"

#include "JPEGCodec_p.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstring>

namespace {

// The translation context; written as JPEGMessages::tr("..."), a text is seen by lupdate.
struct JPEGMessages {
    Q_DECLARE_TR_FUNCTIONS(JPEGMessages)
};

// The library's text of a message code: from its own table or the add-on table; none for a
// code that neither holds.
const char* TableText(const jpeg_error_mgr& err, int code)
{
    if (err.jpeg_message_table && code > 0 && code <= err.last_jpeg_message)
        return err.jpeg_message_table[code];
    if (err.addon_message_table && code >= err.first_addon_message && code <= err.last_addon_message)
        return err.addon_message_table[code - err.first_addon_message];
    return nullptr;
}

// One printf conversion of a library text, as the library writes them: flags, a width, a
// precision and a length modifier, then the conversion letter.
struct TConversion {
    char Format[16] {}; // the conversion rebuilt for snprintf, without a length modifier
    char Letter = 0;  // d i u x X c s; 0 when the text has something else after its '%'
    const char* End;  // where the text goes on
};

TConversion ParseConversion(const char* percent)
{
    const char* p = percent + 1;
    char flags[6] {};
    size_t flagCount = 0;
    for (; *p && std::strchr("-+ #0", *p); ++p)
        if (flagCount < 5 && !std::strchr(flags, *p))
            flags[flagCount++] = *p;
    // A width or precision of more than two digits is in no table: it is cut to two digits, so
    // that no conversion gives more than 99 characters.
    const auto digits = [&p](char (&to)[3]) {
        for (size_t n = 0; *p >= '0' && *p <= '9'; ++p)
            if (n < 2)
                to[n++] = *p;
    };
    char width[3] {}, precision[3] {};
    digits(width);
    const bool hasPrecision = *p == '.';
    if (hasPrecision) {
        ++p;
        digits(precision);
    }
    while (*p == 'h' || *p == 'l')
        ++p; // every parameter is an int
    TConversion c;
    if (*p && std::strchr("diuxXcs", *p))
        c.Letter = *p++;
    c.End = p;
    if (!c.Letter)
        return c;
    // Only the flags and the precision that are defined for the letter are kept.
    const bool text = c.Letter == 's' || c.Letter == 'c';
    size_t n = 0;
    c.Format[n++] = '%';
    const bool hexadecimal = c.Letter == 'x' || c.Letter == 'X';
    for (size_t i = 0; i < flagCount; ++i)
        if (flags[i] == '-' || (!text && (flags[i] != '#' || hexadecimal)))
            c.Format[n++] = flags[i];
    for (const char* w = width; *w; ++w)
        c.Format[n++] = *w;
    if (hasPrecision && c.Letter != 'c') {
        c.Format[n++] = '.';
        for (const char* d = precision; *d; ++d)
            c.Format[n++] = *d;
    }
    c.Format[n++] = c.Letter;
    return c;
}

bool TakesString(const char* text)
{
    for (const char* p = std::strchr(text, '%'); p; p = std::strchr(p, '%')) {
        if (p[1] == '%') {
            p += 2;
            continue;
        }
        const TConversion c = ParseConversion(p);
        if (c.Letter == 's')
            return true;
        p = c.End;
    }
    return false;
}

} // namespace

// Formats the library's text the way the library's own format_message does (a text with a %s
// takes the string parameter, any other the integers in order), with every conversion bounded:
// the string parameter is read no further than its array, and each conversion is written into a
// buffer of its own by snprintf.
TJPEGMessage LibraryMessageOf(const jpeg_error_mgr& err, int code, const TMessageParameters& parameters)
{
    TJPEGMessage message;
    message.Code = code;
    const char* text = TableText(err, code);
    int params[8];
    std::copy(std::begin(parameters.i), std::end(parameters.i), params);
    if (!text) {
        // As the library does: its first text, "Bogus message code %d", with the code.
        text = err.jpeg_message_table ? err.jpeg_message_table[0] : nullptr;
        std::fill(std::begin(params), std::end(params), 0);
        params[0] = code;
    }
    if (!text)
        return message;

    char str[JMSG_STR_PARM_MAX + 1];
    const bool takesString = TakesString(text);
    if (takesString) {
        std::memcpy(str, parameters.s, JMSG_STR_PARM_MAX);
        str[JMSG_STR_PARM_MAX] = '\0';
        message.Str = QString::fromLocal8Bit(str);
    }
    QByteArray out;
    int next = 0;
    for (const char* p = text; *p;) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        if (p[1] == '%') {
            out += '%';
            p += 2;
            continue;
        }
        const TConversion c = ParseConversion(p);
        char piece[128];
        int length = 0;
        if (c.Letter == 0) {
            // Not a conversion we know: kept as it stands.
            out.append(p, c.End - p);
        } else if (c.Letter == 's') {
            length = std::snprintf(piece, sizeof piece, c.Format, takesString ? str : "");
        } else {
            const int value = !takesString && next < 8 ? params[next] : 0;
            if (!takesString && next < 8)
                message.Params[size_t(next)] = value;
            ++next;
            if (c.Letter == 'd' || c.Letter == 'i' || c.Letter == 'c')
                length = std::snprintf(piece, sizeof piece, c.Format, value);
            else
                length = std::snprintf(piece, sizeof piece, c.Format, static_cast<unsigned>(value));
        }
        if (length > 0)
            out.append(piece, std::min<int>(length, sizeof piece - 1));
        p = c.End;
    }
    message.LibraryText = QString::fromLocal8Bit(out);
    return message;
}

QString JPEGMessageText(const TJPEGMessage& message)
{
    const auto& p = message.Params;
    // The parameters as the library's text writes them: %d, %u and %02x.
    const auto dec = [&](int i) { return QString::number(p[size_t(i)]); };
    const auto unsig = [&](int i) { return QString::number(static_cast<uint>(p[size_t(i)])); };
    const auto hex = [&](int i) { return QStringLiteral("%1").arg(static_cast<uint>(p[size_t(i)]), 2, 16, QLatin1Char('0')); };
    switch (message.Code) {
    // Files that are not JPEG, or end early.
    case JERR_NO_SOI: return JPEGMessages::tr("Not a JPEG file: starts with 0x%1 0x%2").arg(hex(0), hex(1));
    case JERR_INPUT_EMPTY: return JPEGMessages::tr("Empty input file");
    case JERR_INPUT_EOF: return JPEGMessages::tr("Premature end of input file");
    case JWRN_JPEG_EOF: return JPEGMessages::tr("Premature end of JPEG file");
    // Damaged data, which the library decodes as well as it can.
    case JWRN_EXTRANEOUS_DATA:
        return JPEGMessages::tr("Corrupt JPEG data: %1 extraneous bytes before marker 0x%2").arg(unsig(0), hex(1));
    case JWRN_HIT_MARKER: return JPEGMessages::tr("Corrupt JPEG data: premature end of data segment");
    case JWRN_HUFF_BAD_CODE: return JPEGMessages::tr("Corrupt JPEG data: bad Huffman code");
    case JWRN_ARITH_BAD_CODE: return JPEGMessages::tr("Corrupt JPEG data: bad arithmetic code");
    case JWRN_MUST_RESYNC:
        return JPEGMessages::tr("Corrupt JPEG data: found marker 0x%1 instead of RST%2").arg(hex(0), dec(1));
    case JWRN_BOGUS_ICC: return JPEGMessages::tr("Corrupt JPEG data: bad ICC marker");
    case JWRN_NOT_SEQUENTIAL: return JPEGMessages::tr("Invalid SOS parameters for sequential JPEG");
    case JWRN_BOGUS_PROGRESSION:
        return JPEGMessages::tr("Inconsistent progression sequence for component %1 coefficient %2").arg(dec(0), dec(1));
    // A damaged structure, which stops the library.
    case JERR_BAD_LENGTH: return JPEGMessages::tr("Bogus marker length");
    case JERR_UNKNOWN_MARKER: return JPEGMessages::tr("Unsupported marker type 0x%1").arg(hex(0));
    case JERR_SOI_DUPLICATE: return JPEGMessages::tr("Invalid JPEG file structure: two SOI markers");
    case JERR_SOF_DUPLICATE: return JPEGMessages::tr("Invalid JPEG file structure: two SOF markers");
    case JERR_SOS_NO_SOF: return JPEGMessages::tr("Invalid JPEG file structure: SOS before SOF");
    case JERR_SOF_NO_SOS: return JPEGMessages::tr("Invalid JPEG file structure: missing SOS marker");
    case JERR_NO_IMAGE: return JPEGMessages::tr("JPEG datastream contains no image");
    case JERR_EMPTY_IMAGE: return JPEGMessages::tr("Empty JPEG image (DNL not supported)");
    case JERR_NO_HUFF_TABLE: return JPEGMessages::tr("Huffman table 0x%1 was not defined").arg(hex(0));
    case JERR_NO_QUANT_TABLE: return JPEGMessages::tr("Quantization table 0x%1 was not defined").arg(hex(0));
    case JERR_NO_ARITH_TABLE: return JPEGMessages::tr("Arithmetic table 0x%1 was not defined").arg(hex(0));
    case JERR_BAD_HUFF_TABLE: return JPEGMessages::tr("Bogus Huffman table definition");
    case JERR_DHT_INDEX: return JPEGMessages::tr("Bogus DHT index %1").arg(dec(0));
    case JERR_DQT_INDEX: return JPEGMessages::tr("Bogus DQT index %1").arg(dec(0));
    case JERR_BAD_COMPONENT_ID: return JPEGMessages::tr("Invalid component ID %1 in SOS").arg(dec(0));
    case JERR_BAD_SAMPLING: return JPEGMessages::tr("Bogus sampling factors");
    case JERR_BAD_J_COLORSPACE: return JPEGMessages::tr("Bogus JPEG colorspace");
    case JERR_BAD_PROGRESSION:
        return JPEGMessages::tr("Invalid progressive parameters Ss=%1 Se=%2 Ah=%3 Al=%4").arg(dec(0), dec(1), dec(2), dec(3));
    // Pictures the library does not support, or that do not fit.
    case JERR_IMAGE_TOO_BIG: return JPEGMessages::tr("Maximum supported image dimension is %1 pixels").arg(unsig(0));
    case JERR_WIDTH_OVERFLOW: return JPEGMessages::tr("Image too wide for this implementation");
    case JERR_BAD_PRECISION: return JPEGMessages::tr("Unsupported JPEG data precision %1").arg(dec(0));
    case JERR_SOF_UNSUPPORTED: return JPEGMessages::tr("Unsupported JPEG process: SOF type 0x%1").arg(hex(0));
    case JERR_COMPONENT_COUNT: return JPEGMessages::tr("Too many color components: %1, max %2").arg(dec(0), dec(1));
    case JERR_CONVERSION_NOTIMPL: return JPEGMessages::tr("Unsupported color conversion request");
    case JERR_NOT_COMPILED: return JPEGMessages::tr("Requested feature was omitted at compile time");
    case JERR_OUT_OF_MEMORY: return JPEGMessages::tr("Insufficient memory (case %1)").arg(dec(0));
    case JERR_NO_BACKING_STORE: return JPEGMessages::tr("Backing store not supported");
    case JERR_FILE_WRITE: return JPEGMessages::tr("Output file write error --- out of disk space?");
    default: return message.LibraryText;
    }
}
