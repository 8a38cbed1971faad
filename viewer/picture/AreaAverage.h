#pragma once
// Area averaging of a decoded picture down to the size it is shown at: each pixel of the result is
// the mean of the picture's pixels under it, weighted by how much of each it covers. A decode at
// the view's eighths of the size leaves a reduction by a factor between 1/2 and 1, which is done
// here on 24-bit pictures (two threads share a large one) faster than Qt's general scaling; others
// go to Qt's area-averaging scaling. Any thread.

#include <QImage>
#include <QSize>

// The image averaged down to the size (not larger than the image's), in the format the screen
// paints without converting (RGB32, or premultiplied ARGB32 with alpha); a null image when there
// is no memory for it.
QImage AreaAveraged(const QImage& image, QSize size);
