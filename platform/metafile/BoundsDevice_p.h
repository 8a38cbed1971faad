// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Not API: a paint device that draws nothing and keeps the bounds of what is drawn on it, for
// finding where a picture that does not say its size puts its ink.

#include <QPaintDevice>
#include <QRectF>
#include <memory>

namespace metafile {

class TBoundsEngine;

class TBoundsDevice : public QPaintDevice {
public:
    TBoundsDevice();
    ~TBoundsDevice() override;
    TBoundsDevice(const TBoundsDevice&) = delete;
    TBoundsDevice& operator=(const TBoundsDevice&) = delete;

    QPaintEngine* paintEngine() const override;
    // The union of what was drawn, in device coordinates (after the painter's transform and
    // within its clip); empty when nothing was.
    QRectF Bounds() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    std::unique_ptr<TBoundsEngine> FEngine;
};

} // namespace metafile
