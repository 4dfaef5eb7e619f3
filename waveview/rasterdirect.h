#pragma once
// Pixel writes straight into the view's off-screen image for the few drawings the
// raster engine does slowly (its raster operations take a generic per-pixel path),
// used only where the result is the same as the painter's. GUI thread only.

#include <QRect>
#include <QRgb>

class QImage;
class QPainter;

// The painter's image when direct writes are equivalent to its drawing: raster engine
// on an unshared 32-bit image, no transform, no antialiasing. Else null.
QImage* DirectRasterImage(QPainter* pPainter);

// Fills rc (within the image and the painter's clip) as a solid brush of rgbColor in
// the composition mode RasterOp_NotSourceXorDestination does. False, drawing nothing,
// when the painter must draw it (see DirectRasterImage; a clip of several rectangles).
bool FillNotSourceXorDirect(QPainter* pPainter, const QRect& rc, QRgb rgbColor);
