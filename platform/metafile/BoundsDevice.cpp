// SPDX-License-Identifier: GPL-2.0-or-later
#include "BoundsDevice_p.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTextItem>
#include <cmath>

namespace metafile {

// The engine behind TBoundsDevice. It takes every feature, so that the painter hands it the
// shapes untransformed, with the transform, pen and clip in its own state.
class TBoundsEngine : public QPaintEngine {
public:
    TBoundsEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override { }
    Type type() const override { return QPaintEngine::User; }

    void drawPath(const QPainterPath& path) override { Add(path.controlPointRect(), true); }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override
    {
        Add(QPolygonF(QList<QPointF>(points, points + count)).boundingRect(), true);
    }
    void drawRects(const QRectF* rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            Add(rects[i].normalized(), true);
    }
    void drawPixmap(const QRectF& target, const QPixmap&, const QRectF&) override { Add(target, false); }
    void drawImage(const QRectF& target, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
    {
        Add(target, false);
    }
    void drawTextItem(const QPointF& origin, const QTextItem& item) override
    {
        const QFontMetricsF metrics(item.font());
        Add(QRectF(origin.x(), origin.y() - metrics.ascent(), item.width(), metrics.ascent() + metrics.descent()),
            false);
    }

    QRectF Bounds;

private:
    // Adds a shape's rectangle in the painter's coordinates, widened by half the pen when the
    // shape is stroked.
    void Add(const QRectF& shape, bool stroked)
    {
        const QPainter* p = painter();
        const QTransform& t = p->transform();
        QRectF device = t.mapRect(shape);
        if (stroked && p->pen().style() != Qt::NoPen) {
            const QPen& pen = p->pen();
            const double half = pen.isCosmetic() ? 0.5 : pen.widthF() / 2 * std::sqrt(std::abs(t.determinant()));
            device.adjust(-half, -half, half, half);
        }
        if (p->hasClipping())
            device &= t.mapRect(p->clipBoundingRect());
        if (device.isValid())
            Bounds |= device;
    }
};

TBoundsDevice::TBoundsDevice()
    : FEngine(std::make_unique<TBoundsEngine>())
{
}

TBoundsDevice::~TBoundsDevice() = default;

QPaintEngine* TBoundsDevice::paintEngine() const { return FEngine.get(); }

QRectF TBoundsDevice::Bounds() const { return FEngine->Bounds; }

int TBoundsDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
    case PdmHeight: return 1 << 24; // room for any coordinate a metafile gives
    case PdmWidthMM:
    case PdmHeightMM: return int((1 << 24) * 25.4 / 96);
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return 96;
    case PdmDepth: return 32;
    case PdmNumColors: return 0;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
    default: return 0;
    }
}

} // namespace metafile
