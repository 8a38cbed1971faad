// SPDX-License-Identifier: GPL-2.0-or-later
// TPlaybackDC's text: ExtTextOut and TextOut in a font matched to the logical font.

#include "PlaybackDC_p.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <algorithm>
#include <cmath>
#include <optional>

extern "C" {
#include <uemf.h>
}

namespace metafile {

namespace {

// Text larger than this (pixels on the target) is not drawn.
constexpr double MaxTextPixels = 16384;

// TrueType fonts made for Windows put their first 258 glyphs in the standard Macintosh order
// (the order of the 'post' table's standard names), so a file's glyph indexes below this mean the
// same characters in any font that does the same.
constexpr quint32 StandardGlyphs = 258;

// Whether the font follows the standard order: space, exclamation mark, A, a and 0 at the
// indexes that order gives them.
bool FollowsStandardOrder(const QRawFont& font)
{
    return font.glyphIndexesForString(QStringLiteral(" !Aa0")) == QList<quint32> { 3, 4, 36, 68, 19 };
}

// Whether the font Qt gives for the logical font is the one the logical font names (its family
// without a foundry in brackets, in any letter case).
bool IsNamedFont(const QFont& font)
{
    QString family = QFontInfo(font).family();
    if (const qsizetype bracket = family.indexOf(QStringLiteral(" ["), 1); bracket > 0)
        family.truncate(bracket);
    return family.compare(font.family(), Qt::CaseInsensitive) == 0;
}

} // namespace

// The font for the logical font at sx and sy target pixels a logical unit, along the text and
// across it; none when the text would be too small or too large to draw.
std::optional<QFont> TPlaybackDC::TextFont(double sx, double sy) const
{
    const TFontInfo& info = FState.Font;
    // A height of 0 asks for the default font, about 12 device pixels; a negative one gives the
    // character height, a positive one the cell height (character plus internal leading).
    double pixels = info.Height == 0 ? 12 * Scale(FFit) : std::abs(info.Height) * sy;
    QFont font(info.Face.isEmpty() ? QStringLiteral("Sans Serif") : info.Face);
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setWeight(QFont::Weight(std::clamp(info.Weight == 0 ? 400 : info.Weight, 1, 1000)));
    font.setItalic(info.Italic);
    font.setUnderline(info.Underline);
    font.setStrikeOut(info.StrikeOut);
    if (info.Height > 0) {
        font.setPixelSize(100);
        const double cell = QFontMetricsF(font).height();
        if (cell > 0)
            pixels *= 100 / cell;
    }
    if (!(pixels >= 0.5) || pixels > MaxTextPixels)
        return std::nullopt;
    font.setPixelSize(std::max(1, qRound(pixels)));
    if (info.Width > 0) {
        // The stretch that gives the average character the logical font's width, kept to the
        // range a font takes before it becomes an integer: a width from the file can ask for
        // far more per cent than an int holds.
        const double average = QFontMetricsF(font).averageCharWidth();
        if (average > 0)
            font.setStretch(qRound(std::clamp(100 * info.Width * sx / average, 1.0, 4000.0)));
    }
    return font;
}

// Where the text's baseline starts, in text space (the reference point at the origin), for the
// text alignment: the left end, the centre or the right end of the text at the reference point,
// and its top, baseline or bottom.
QPointF TPlaybackDC::TextStart(const QFontMetricsF& metrics, double width) const
{
    const uint32_t align = FState.TextAlign;
    double x = 0;
    if ((align & U_TA_CENTER) == U_TA_CENTER)
        x = -width / 2;
    else if (align & U_TA_RIGHT)
        x = -width;
    double y = metrics.ascent();
    if ((align & U_TA_BASELINE) == U_TA_BASELINE)
        y = 0;
    else if (align & U_TA_BOTTOM)
        y = -metrics.descent();
    return QPointF(x, y);
}

// Draws the characters from start along the baseline: at the metafile's advances (dx, logical
// units, sx target pixels each) when it gives them, whatever the advances of our font.
void TPlaybackDC::DrawCharacters(const QString& text, const QPointF& start, const std::vector<double>& dx, double sx)
{
    ++FDrawn;
    if (dx.empty()) {
        FPainter.drawText(start, text);
        return;
    }
    double pen = start.x();
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype n = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size())
            n = 2;
        FPainter.drawText(QPointF(pen, start.y()), text.mid(i, n));
        for (qsizetype k = 0; k < n; ++k)
            if (size_t(i + k) < dx.size())
                pen += dx[size_t(i + k)] * sx;
        i += n - 1;
    }
}

// The characters that glyph indexes of a font we do not have stand for, where that can be known:
// indexes in the standard order, read back through the cmap of the font Qt gave for it, or of
// the default font, whichever follows that order. The others become spaces, which keep their
// advances and draw nothing.
QString TPlaybackDC::CharactersOfGlyphs(const QString& glyphs, const QFont& font)
{
    const QHash<quint32, QChar>* standard = nullptr;
    QFont fallback(QStringLiteral("Sans Serif"));
    fallback.setPixelSize(font.pixelSize());
    for (const QFont& candidate : { font, fallback }) {
        const QString family = QFontInfo(candidate).family();
        if (const auto known = FStandardGlyphs.constFind(family); known != FStandardGlyphs.constEnd()) {
            if (!known->isEmpty()) {
                standard = &*known;
                break;
            }
            continue;
        }
        // The cmap read backwards, for the glyphs of the standard order only.
        QHash<quint32, QChar> characters;
        const QRawFont raw = QRawFont::fromFont(candidate);
        if (raw.isValid() && FollowsStandardOrder(raw)) {
            QString all;
            for (char16_t c = 0x20; c < 0xFFFE; ++c)
                if (!QChar::isSurrogate(c))
                    all.append(QChar(c));
            const QList<quint32> indexes = raw.glyphIndexesForString(all);
            for (qsizetype i = 0; i < indexes.size() && i < all.size(); ++i)
                if (indexes[i] != 0 && indexes[i] < StandardGlyphs && !characters.contains(indexes[i]))
                    characters.insert(indexes[i], all[i]);
        }
        const auto made = FStandardGlyphs.insert(family, characters);
        if (!made->isEmpty()) {
            standard = &*made;
            break;
        }
    }
    QString text;
    text.reserve(glyphs.size());
    for (const QChar glyph : glyphs)
        text.append(standard ? standard->value(glyph.unicode(), QLatin1Char(' ')) : QLatin1Char(' '));
    return text;
}

// The run of a text record in the font: glyph indexes are drawn through the font they index when
// that is the font here, and otherwise turned back into characters as far as that can be done.
TPlaybackDC::TTextRun TPlaybackDC::MakeTextRun(const QString& text, uint32_t options, const QFont& font,
    const std::vector<double>& dx, double sx)
{
    TTextRun run;
    run.Characters = text;
    if (options & U_ETO_GLYPH_INDEX) {
        if (IsNamedFont(font))
            run.GlyphFont = QRawFont::fromFont(font);
        if (run.GlyphFont.isValid())
            for (const QChar glyph : text)
                run.Glyphs.append(glyph.unicode());
        else
            run.Characters = CharactersOfGlyphs(text, font);
    }
    // The advances: the metafile's when it gives them, else the font's.
    if (!dx.empty()) {
        for (double d : dx)
            run.Advances.append(d * sx);
    } else if (!run.Glyphs.isEmpty()) {
        for (const QPointF& advance : run.GlyphFont.advancesForGlyphIndexes(run.Glyphs))
            run.Advances.append(advance.x());
    }
    if (run.Advances.isEmpty())
        run.Width = QFontMetricsF(font).horizontalAdvance(run.Characters);
    else
        for (double advance : run.Advances)
            run.Width += advance;
    return run;
}

// Draws the run from start along the baseline, in text space.
void TPlaybackDC::DrawTextRun(const TTextRun& run, const QPointF& start, const std::vector<double>& dx, double sx)
{
    if (run.Glyphs.isEmpty()) {
        DrawCharacters(run.Characters, start, dx, sx);
        return;
    }
    QList<QPointF> positions;
    double pen = start.x();
    for (qsizetype i = 0; i < run.Glyphs.size(); ++i) {
        positions.append(QPointF(pen, start.y()));
        if (i < run.Advances.size())
            pen += run.Advances[i];
    }
    QGlyphRun glyphs;
    glyphs.setRawFont(run.GlyphFont);
    glyphs.setGlyphIndexes(run.Glyphs);
    glyphs.setPositions(positions);
    glyphs.setUnderline(FState.Font.Underline);
    glyphs.setStrikeOut(FState.Font.StrikeOut);
    FPainter.drawGlyphRun(QPointF(0, 0), glyphs);
    ++FDrawn;
}

void TPlaybackDC::TextOut(const QPointF& reference, const QString& text, uint32_t options, const QRectF* rect,
    const std::vector<double>& dx)
{
    if (FInPath || FState.Rop2 == U_R2_NOP)
        return;
    const QTransform lt = LogicalToTarget();
    if (rect && (options & U_ETO_OPAQUE)) {
        QPainterPath box;
        box.addRect(rect->normalized());
        const QBrush background(FState.BkColor);
        Render(box, lt, 1.0, dpFill, &background);
    }
    if (text.isEmpty())
        return;

    // The reference point on the target, and the target pixels a logical unit takes along the
    // text (sx) and across it (sy).
    const QPointF ref = (FState.TextAlign & U_TA_UPDATECP) ? FState.Position : reference;
    const QPointF origin = lt.map(ref);
    const double sx = std::hypot(lt.m11(), lt.m12());
    const double sy = std::hypot(lt.m21(), lt.m22());
    if (!InTargetRange(origin) || !std::isfinite(sx) || !std::isfinite(sy))
        return;
    const std::optional<QFont> font = TextFont(sx, sy);
    if (!font)
        return;
    const QFontMetricsF metrics(*font);
    const TTextRun run = MakeTextRun(text, options, *font, dx, sx);
    const QPointF start = TextStart(metrics, run.Width);

    ApplyClip();
    FPainter.save();
    if (rect && (options & U_ETO_CLIPPED)) {
        FPainter.setTransform(lt * FBase);
        FPainter.setClipRect(rect->normalized(), Qt::IntersectClip);
    }
    // Text space: the reference point at the origin, x along the escapement.
    QTransform textSpace;
    textSpace.translate(origin.x(), origin.y());
    textSpace.rotate(-FState.Font.Escapement / 10.0);
    FPainter.setTransform(textSpace * FBase);
    FPainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    FPainter.setFont(*font);
    FPainter.setPen(FState.TextColor);
    FPainter.setBackgroundMode(Qt::TransparentMode);
    if (FState.BkMode == U_OPAQUE)
        FPainter.fillRect(
            QRectF(start.x(), start.y() - metrics.ascent(), run.Width, metrics.ascent() + metrics.descent()),
            FState.BkColor);
    DrawTextRun(run, start, dx, sx);
    FPainter.restore();
    if ((FState.TextAlign & U_TA_UPDATECP) && sx > 0)
        FState.Position = ref + QPointF(run.Width / sx, 0);
}

} // namespace metafile
