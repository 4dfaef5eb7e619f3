#include "waveview/rasterdirect.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

QImage* DirectRasterImage(QPainter* pPainter) {
    if (!pPainter || !pPainter->isActive() || !pPainter->paintEngine() ||
        pPainter->paintEngine()->type() != QPaintEngine::Raster)
        return nullptr;
    auto* pImage = dynamic_cast<QImage*>(pPainter->device());
    // A shared image would detach on write and leave the painter drawing elsewhere.
    if (!pImage || !pImage->isDetached() || pImage->depth() != 32)
        return nullptr;
    if (pImage->format() != QImage::Format_ARGB32_Premultiplied &&
        pImage->format() != QImage::Format_ARGB32 && pImage->format() != QImage::Format_RGB32)
        return nullptr;
    if (!pPainter->transform().isIdentity() || pPainter->testRenderHint(QPainter::Antialiasing))
        return nullptr;
    return pImage;
}

bool FillNotSourceXorDirect(QPainter* pPainter, const QRect& rc, QRgb rgbColor) {
    QImage* pImage = DirectRasterImage(pPainter);
    // The raster engine's own raster operations take premultiplied pixels.
    if (!pImage || pImage->format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    QRect rcFill = rc.normalized() & pImage->rect();
    if (pPainter->hasClipping()) {
        const QRegion clip = pPainter->clipRegion();
        if (clip.rectCount() > 1)
            return false;
        rcFill &= clip.boundingRect();
    }
    // As the raster engine's solid NotSourceXorDestination: the colour bits become
    // ~(s ^ d) with s premultiplied, the destination's alpha stays.
    const QRgb nMask = ~qPremultiply(rgbColor) & 0x00ffffffu;
    const qsizetype nStride = pImage->bytesPerLine();
    uchar* pBits = pImage->bits();
    for (int y = rcFill.top(); y <= rcFill.bottom(); ++y) {
        QRgb* pLine = reinterpret_cast<QRgb*>(pBits + y * nStride);
        for (int x = rcFill.left(); x <= rcFill.right(); ++x)
            pLine[x] ^= nMask;
    }
    return true;
}
