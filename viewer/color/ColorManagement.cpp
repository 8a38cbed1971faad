// SPDX-License-Identifier: GPL-2.0-or-later
#include "color/ColorManagement.h"

#include "PixelMemory.h"
#include "WorkerThread.h"

#include <lcms2.h>

#include <QList>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <list>
#include <mutex>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Photos are shown perceptually. For two matrix-shaper profiles this is the relative
// colorimetric conversion, which the fast path below computes.
constexpr cmsUInt32Number Intent = INTENT_PERCEPTUAL;
// Without its one-pixel cache a transform holds nothing that cmsDoTransform changes, so several
// threads may use one transform at once without relying on how LittleCMS (2.14 here) handles
// that cache; photos rarely repeat a pixel, so the cache would only cost a comparison a pixel.
constexpr cmsUInt32Number TransformFlags = cmsFLAGS_NOCACHE;
// Below this many pixels a second thread costs more than it saves.
constexpr qsizetype PixelsPerExtraThread = 256 * 1024;

struct TProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using TProfile = std::unique_ptr<void, TProfileCloser>;

struct TTransformDeleter {
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using TTransform = std::unique_ptr<void, TTransformDeleter>;

struct TContextDeleter {
    void operator()(void* context) const { cmsDeleteContext(static_cast<cmsContext>(context)); }
};

struct TCurveDeleter {
    void operator()(cmsToneCurve* curve) const { cmsFreeToneCurve(curve); }
};
using TCurve = std::unique_ptr<cmsToneCurve, TCurveDeleter>;

// Broken profiles are a normal input: their errors are dropped, the failing call's result says
// enough.
extern "C" void SilentLog(cmsContext, cmsUInt32Number, const char*) { }

// The colour spaces of pictures this class converts; the input pixels follow from it.
enum TSourceSpace { ssRgb, ssGray, ssCmyk };

TProfile OpenProfile(cmsContext context, const QByteArray& bytes)
{
    if (bytes.isEmpty() || bytes.size() > MaxProfileBytes)
        return nullptr;
    return TProfile(cmsOpenProfileFromMemTHR(context, bytes.constData(), static_cast<cmsUInt32Number>(bytes.size())));
}

// Profiles that describe a device's colours; links, abstract and named-colour profiles do not.
bool IsDeviceProfile(cmsHPROFILE profile)
{
    const cmsProfileClassSignature kind = cmsGetDeviceClass(profile);
    return kind == cmsSigInputClass || kind == cmsSigDisplayClass || kind == cmsSigOutputClass
        || kind == cmsSigColorSpaceClass;
}

// --- The fast path for two matrix-shaper RGB profiles ---
//
// Such a conversion is a curve per channel into linear light, a 3 x 3 matrix, and the display's
// inverse curve per channel. LittleCMS's own 8-bit optimisation of it evaluates the same kind of
// tables but pays three indirect calls and two 16-bit conversions a pixel (measured: 4 times
// slower than this). Here the first curve is folded into the matrix: a table gives each
// level's contribution to the three linear outputs, so a pixel is three 16-byte loads, two
// vector adds, a saturating pack that clamps to [0, 1] in 16 bits, and three loads from the
// encoding tables, which cover linear light in 65536 steps (LittleCMS uses 16384: near black a
// display curve without a linear toe is steep enough for that to cost a step).

constexpr int LinearSteps = 65536;
constexpr double LinearScale = LinearSteps - 1;
// The pack saturates to signed 16 bits: sums are taken less this, and the sign bit flipped
// back after. The blue contributions carry it.
constexpr int32_t PackBias = 32768;

using TMatrix = std::array<std::array<double, 3>, 3>;

bool Invert(const TMatrix& m, TMatrix& inverse)
{
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
        + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (!std::isfinite(det) || std::fabs(det) < 1e-9)
        return false;
    inverse[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    inverse[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    inverse[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    inverse[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    inverse[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    inverse[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    inverse[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    inverse[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    inverse[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    return true;
}

// The colorants (as columns, PCS XYZ) and the curves of a matrix-shaper RGB profile that
// LittleCMS would use as such for the intent; false for any other profile.
struct TMatrixShaperTags {
    TMatrix Colorants {};
    std::array<const cmsToneCurve*, 3> Curves {}; // red, green, blue
};

bool ReadMatrixShaper(cmsHPROFILE profile, cmsUInt32Number direction, TMatrixShaperTags& tags)
{
    if (cmsGetColorSpace(profile) != cmsSigRgbData || cmsGetPCS(profile) != cmsSigXYZData || !cmsIsMatrixShaper(profile)
        || cmsIsCLUT(profile, Intent, direction))
        return false;
    const cmsTagSignature colorants[3] = { cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag };
    const cmsTagSignature curves[3] = { cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag };
    for (int c = 0; c < 3; ++c) {
        const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, colorants[c]));
        tags.Curves[c] = static_cast<const cmsToneCurve*>(cmsReadTag(profile, curves[c]));
        if (!xyz || !tags.Curves[c])
            return false;
        tags.Colorants[0][c] = xyz->X;
        tags.Colorants[1][c] = xyz->Y;
        tags.Colorants[2][c] = xyz->Z;
        // With black at zero light the perceptual intent needs no black point compensation
        // (LittleCMS applies it to version 4 profiles).
        const float black = cmsEvalToneCurveFloat(tags.Curves[c], 0);
        if (!std::isfinite(black) || std::fabs(black) > 1e-6f)
            return false;
    }
    return true;
}

class TMatrixShaper {
public:
    // False when either profile is not a plain matrix-shaper RGB profile.
    bool Build(cmsHPROFILE source, cmsHPROFILE display)
    {
        TMatrixShaperTags in, out;
        TMatrix toDisplay;
        if (!ReadMatrixShaper(source, LCMS_USED_AS_INPUT, in) || !ReadMatrixShaper(display, LCMS_USED_AS_OUTPUT, out)
            || !Invert(out.Colorants, toDisplay))
            return false;
        // Source RGB to display RGB, both linear.
        TMatrix m {};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k)
                    m[i][j] += toDisplay[i][k] * in.Colorants[k][j];
        // Pixels hold blue, green, red: index 0 is blue.
        for (int c = 0; c < 3; ++c)
            for (int level = 0; level < 256; ++level) {
                const double linear = cmsEvalToneCurveFloat(in.Curves[2 - c], static_cast<cmsFloat32Number>(level / 255.0));
                if (!std::isfinite(linear))
                    return false;
                for (int k = 0; k < 3; ++k) {
                    const double value = std::clamp(m[2 - k][2 - c] * linear * LinearScale, -1e6, 1e6);
                    FContribution[c][level][k] = static_cast<int32_t>(std::lround(value)) - (c == 0 ? PackBias : 0);
                }
                FContribution[c][level][3] = 0;
            }
        for (int k = 0; k < 3; ++k) {
            const TCurve inverse(cmsReverseToneCurve(out.Curves[2 - k]));
            if (!inverse)
                return false;
            for (int i = 0; i < LinearSteps; ++i) {
                const double encoded = cmsEvalToneCurveFloat(inverse.get(), static_cast<cmsFloat32Number>(i / LinearScale));
                FEncode[k][i] = static_cast<uint8_t>(std::lround(std::clamp(std::isfinite(encoded) ? encoded : 0.0, 0.0, 1.0) * 255));
            }
        }
        return true;
    }

    // count pixels of blue, green, red.
    void Convert(const uint8_t* in, uint8_t* out, qsizetype count) const
    {
#ifdef __SSE2__
        const __m128i signBits = _mm_set1_epi16(static_cast<short>(0x8000));
        for (qsizetype i = 0; i < count; ++i, in += 3, out += 3) {
            const __m128i sum = _mm_add_epi32(_mm_add_epi32(Contribution(0, in[0]), Contribution(1, in[1])), Contribution(2, in[2]));
            // The signed saturating pack of the biased sums clamps them to [0, 65535].
            const __m128i linear = _mm_xor_si128(_mm_packs_epi32(sum, sum), signBits);
            out[0] = FEncode[0][_mm_extract_epi16(linear, 0)];
            out[1] = FEncode[1][_mm_extract_epi16(linear, 1)];
            out[2] = FEncode[2][_mm_extract_epi16(linear, 2)];
        }
#else
        for (qsizetype i = 0; i < count; ++i, in += 3, out += 3) {
            const int32_t* b = FContribution[0][in[0]].data();
            const int32_t* g = FContribution[1][in[1]].data();
            const int32_t* r = FContribution[2][in[2]].data();
            for (int k = 0; k < 3; ++k)
                out[k] = FEncode[k][std::clamp(b[k] + g[k] + r[k] + PackBias, 0, LinearSteps - 1)];
        }
#endif
    }

private:
#ifdef __SSE2__
    __m128i Contribution(int channel, uint8_t level) const
    {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(FContribution[channel][level].data()));
    }
#endif

    // [input channel][level][output channel, and one unused to align the rows]
    alignas(16) std::array<std::array<std::array<int32_t, 4>, 256>, 3> FContribution;
    std::array<std::array<uint8_t, LinearSteps>, 3> FEncode;
};

// One conversion of 8-bit pixels from a picture's profile to the display's, into blue, green,
// red. Never changed once built: every thread may use it at once.
class TConversion {
public:
    TSourceSpace Space = ssRgb;

    static std::shared_ptr<const TConversion> Build(cmsContext context, const QByteArray& source, const QByteArray& display)
    {
        const TProfile in = OpenProfile(context, source);
        if (!in || !IsDeviceProfile(in.get()))
            return nullptr;
        // A display profile that is broken or not an RGB device's counts as sRGB.
        TProfile out = OpenProfile(context, display);
        if (!out || !IsDeviceProfile(out.get()) || cmsGetColorSpace(out.get()) != cmsSigRgbData)
            out.reset(cmsCreate_sRGBProfileTHR(context));
        if (!out)
            return nullptr;
        auto conversion = std::make_shared<TConversion>();
        cmsUInt32Number inputFormat = 0;
        switch (cmsGetColorSpace(in.get())) {
        case cmsSigRgbData:
            conversion->Space = ssRgb;
            inputFormat = TYPE_BGR_8;
            break;
        case cmsSigGrayData:
            conversion->Space = ssGray;
            inputFormat = TYPE_GRAY_8;
            break;
        case cmsSigCmykData:
            conversion->Space = ssCmyk;
            inputFormat = TYPE_CMYK_8;
            break;
        default: return nullptr;
        }
        if (conversion->Space == ssRgb) {
            auto shaper = std::make_unique<TMatrixShaper>();
            if (shaper->Build(in.get(), out.get())) {
                conversion->FMatrixShaper = std::move(shaper);
                return conversion;
            }
        }
        conversion->FTransform.reset(cmsCreateTransformTHR(context, in.get(), inputFormat, out.get(), TYPE_BGR_8, Intent, TransformFlags));
        if (!conversion->FTransform)
            return nullptr;
        return conversion;
    }

    bool IsMatrixShaper() const { return FMatrixShaper != nullptr; }

    // count input pixels (blue-green-red, gray or CMYK as the space says) into blue-green-red.
    void Convert(const uint8_t* in, uint8_t* out, qsizetype count) const
    {
        if (FMatrixShaper)
            FMatrixShaper->Convert(in, out, count);
        else
            cmsDoTransform(FTransform.get(), in, out, static_cast<cmsUInt32Number>(count));
    }

private:
    std::unique_ptr<TMatrixShaper> FMatrixShaper;
    TTransform FTransform;
};

// How many bands a conversion of the pixels runs in, on as many threads.
int BandsFor(qsizetype pixels, int threads) { return int(std::clamp<qsizetype>(pixels / PixelsPerExtraThread, 1, threads)); }

// The colour table an 8-bit image shows with: its own, or the gray ramp of Grayscale8.
QList<QRgb> ColorTableOf(const QImage& image)
{
    if (image.format() == QImage::Format_Indexed8)
        return image.colorTable();
    QList<QRgb> grays;
    grays.reserve(256);
    for (int level = 0; level < 256; ++level)
        grays.append(qRgb(level, level, level));
    return grays;
}

// The colour table converted: each entry as one pixel (gray conversions take its green).
QList<QRgb> ConvertTable(const TConversion& conversion, const QList<QRgb>& table)
{
    const int step = conversion.Space == ssGray ? 1 : 3;
    std::vector<uint8_t> in(static_cast<size_t>(table.size()) * step);
    std::vector<uint8_t> out(static_cast<size_t>(table.size()) * 3);
    for (qsizetype i = 0; i < table.size(); ++i) {
        const QRgb color = table[i];
        if (step == 1) {
            in[i] = static_cast<uint8_t>(qGreen(color));
        } else {
            in[3 * i] = static_cast<uint8_t>(qBlue(color));
            in[3 * i + 1] = static_cast<uint8_t>(qGreen(color));
            in[3 * i + 2] = static_cast<uint8_t>(qRed(color));
        }
    }
    conversion.Convert(in.data(), out.data(), table.size());
    QList<QRgb> converted;
    converted.reserve(table.size());
    for (qsizetype i = 0; i < table.size(); ++i)
        converted.append(qRgba(out[3 * i + 2], out[3 * i + 1], out[3 * i], qAlpha(table[i])));
    return converted;
}

// A new image of the size, in memory of its own; null when there is none.
QImage NewImage(const QImage& like, QImage::Format format, int bytesPerPixel)
{
    const qsizetype stride = (static_cast<qsizetype>(like.width()) * bytesPerPixel + 3) & ~qsizetype(3);
    return AllocateZeroedImage(like.width(), like.height(), stride, format);
}

QImage ConvertIndexed(const TConversion& conversion, const QImage& image)
{
    QImage converted = NewImage(image, QImage::Format_Indexed8, 1);
    if (converted.isNull())
        return image;
    const size_t rowBytes = static_cast<size_t>(image.width());
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(converted.scanLine(y), image.constScanLine(y), rowBytes);
    converted.setColorTable(ConvertTable(conversion, ColorTableOf(image)));
    return converted;
}

// Where blue, green and red lie in a pixel of a 24- or 32-bit format, and its size; none for
// formats without them. A fourth byte, alpha or unused, is kept as it is.
struct TPixelLayout {
    int Bytes = 0;
    int Blue = 0, Green = 1, Red = 2;
};

TPixelLayout LayoutOf(QImage::Format format)
{
    switch (format) {
    case QImage::Format_BGR888: return { 3, 0, 1, 2 };
    case QImage::Format_RGB888: return { 3, 2, 1, 0 };
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32: return { 4, 0, 1, 2 }; // 0xAARRGGBB, little-endian
    case QImage::Format_RGBA8888: return { 4, 2, 1, 0 };
    default: return {};
    }
}

// Rows of another layout go through blue-green-red rows of their own, a row at a time.
void ConvertRows(const TConversion& conversion, const QImage& image, QImage& converted, int first, int last)
{
    const TPixelLayout layout = LayoutOf(image.format());
    const int width = image.width();
    std::vector<uint8_t> in(size_t(width) * 3), out(size_t(width) * 3);
    for (int y = first; y < last; ++y) {
        const uint8_t* from = image.constScanLine(y);
        uint8_t* to = converted.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const uint8_t* pixel = from + x * layout.Bytes;
            in[3 * x] = pixel[layout.Blue];
            in[3 * x + 1] = pixel[layout.Green];
            in[3 * x + 2] = pixel[layout.Red];
        }
        conversion.Convert(in.data(), out.data(), width);
        std::memcpy(to, from, size_t(width) * layout.Bytes);
        for (int x = 0; x < width; ++x) {
            uint8_t* pixel = to + x * layout.Bytes;
            pixel[layout.Blue] = out[3 * x];
            pixel[layout.Green] = out[3 * x + 1];
            pixel[layout.Red] = out[3 * x + 2];
        }
    }
}

} // namespace

struct TColorManager::TCache {
    struct TEntry {
        QByteArray Source;
        QByteArray Display;
        std::shared_ptr<const TConversion> Conversion; // none for a pair that cannot convert
    };

    std::unique_ptr<void, TContextDeleter> Context;
    std::mutex Lock;
    std::list<TEntry> Entries; // most recently used first
    int Capacity = 8;
    int Built = 0;
    bool LastMatrixShaper = false;

    std::shared_ptr<const TConversion> Find(const QByteArray& source, const QByteArray& display)
    {
        const std::lock_guard<std::mutex> guard(Lock);
        for (auto entry = Entries.begin(); entry != Entries.end(); ++entry)
            if (entry->Source == source && entry->Display == display) {
                Entries.splice(Entries.begin(), Entries, entry);
                return entry->Conversion;
            }
        // Built under the lock: a second thread asking for the same pair waits for this one
        // instead of building it again.
        auto conversion = TConversion::Build(static_cast<cmsContext>(Context.get()), source, display);
        ++Built;
        LastMatrixShaper = conversion && conversion->IsMatrixShaper();
        Entries.push_front({ source, display, conversion });
        if (static_cast<int>(Entries.size()) > Capacity)
            Entries.pop_back();
        return conversion;
    }
};

TColorManager::TColorManager(int threads, int cachedConversions)
    : FCache(std::make_unique<TCache>())
    , FThreads(std::max(threads, 1))
{
    // A context of our own keeps the silent error handler out of LittleCMS's global state.
    FCache->Context.reset(cmsCreateContext(nullptr, nullptr));
    cmsSetLogErrorHandlerTHR(static_cast<cmsContext>(FCache->Context.get()), SilentLog);
    FCache->Capacity = std::max(cachedConversions, 1);
}

TColorManager::~TColorManager() = default;

QImage TColorManager::ToDisplay(const QImage& image, const QByteArray& pictureProfile, const QByteArray& displayProfile) const
{
    const QImage::Format format = image.format();
    const TPixelLayout layout = LayoutOf(format);
    if (pictureProfile.isEmpty() || pictureProfile == displayProfile || image.isNull()
        || (layout.Bytes == 0 && format != QImage::Format_Indexed8 && format != QImage::Format_Grayscale8))
        return image;
    const std::shared_ptr<const TConversion> conversion = FCache->Find(pictureProfile, displayProfile);
    if (!conversion || conversion->Space == ssCmyk)
        return image;
    if (layout.Bytes == 0)
        return ConvertIndexed(*conversion, image);
    if (conversion->Space != ssRgb)
        return image;
    QImage converted = NewImage(image, format, layout.Bytes);
    if (converted.isNull())
        return image;
    const bool direct = format == QImage::Format_BGR888;
    ForEachBand(image.height(), BandsFor(qsizetype(image.width()) * image.height(), FThreads), "colour", [&](int first, int last) {
        if (!direct) {
            ConvertRows(*conversion, image, converted, first, last);
            return;
        }
        for (int y = first; y < last; ++y)
            conversion->Convert(image.constScanLine(y), converted.scanLine(y), image.width());
    });
    return converted;
}

QImage TColorManager::CmykToDisplay(const QImage& samples, const QByteArray& pictureProfile, const QByteArray& displayProfile) const
{
    if (pictureProfile.isEmpty() || samples.isNull() || samples.depth() != 32)
        return QImage();
    const std::shared_ptr<const TConversion> conversion = FCache->Find(pictureProfile, displayProfile);
    if (!conversion || conversion->Space != ssCmyk)
        return QImage();
    QImage converted = NewImage(samples, QImage::Format_BGR888, 3);
    if (converted.isNull())
        return QImage();
    ForEachBand(samples.height(), BandsFor(qsizetype(samples.width()) * samples.height(), FThreads), "colour", [&](int first, int last) {
        for (int y = first; y < last; ++y)
            conversion->Convert(samples.constScanLine(y), converted.scanLine(y), samples.width());
    });
    return converted;
}

QString TColorManager::ProfileName(const QByteArray& profile)
{
    const std::unique_ptr<void, TContextDeleter> context(cmsCreateContext(nullptr, nullptr));
    cmsSetLogErrorHandlerTHR(static_cast<cmsContext>(context.get()), SilentLog);
    const TProfile opened = OpenProfile(static_cast<cmsContext>(context.get()), profile);
    if (!opened)
        return QString();
    wchar_t text[256] = {};
    const cmsUInt32Number bytes = cmsGetProfileInfo(opened.get(), cmsInfoDescription, "en", "US", text, sizeof text);
    if (bytes == 0)
        return QString();
    text[255] = 0;
    return QString::fromWCharArray(text).trimmed();
}

int TColorManager::ConversionsBuilt() const
{
    const std::lock_guard<std::mutex> guard(FCache->Lock);
    return FCache->Built;
}

bool TColorManager::LastBuiltIsMatrixShaper() const
{
    const std::lock_guard<std::mutex> guard(FCache->Lock);
    return FCache->LastMatrixShaper;
}

TLibraryVersion ColorLibrary()
{
    // Packed as major * 1000 + minor * 10.
    const int version = cmsGetEncodedCMMversion();
    return { QStringLiteral("LittleCMS"), QStringLiteral("%1.%2").arg(version / 1000).arg(version % 1000 / 10) };
}
