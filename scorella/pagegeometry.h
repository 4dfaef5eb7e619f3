#pragma once
// Page layout of the pad's scene, from the printer's paper. Pure: no printer, no
// widgets. 88 scene units make one inch across, 90 one inch down.

#include <QMarginsF>
#include <QRectF>

struct ScorellaPageGeometry {
    QRectF rcPage;       // left/top as the paper reports them (inches, unconverted); W x H in units
    QRectF rcPrintable;  // printable area relative to its page's top-left corner, in units
    double dPageGap = 0; // G, gap below each page

    double width() const { return rcPage.width(); }
    double height() const { return rcPage.height(); }
    double pitch() const { return rcPage.height() + dPageGap; } // P = H + G

    // The scene rectangle of n pages: (0, 0, W, n * P); height 0 for n <= 0.
    QRectF sceneRect(int nPages) const;
    // Top of page n (numbered from 1), in single precision as the pad keeps it.
    float coordByPageNum(int nPage) const;
    // Page number under y: a page counts from a quarter page height above its top.
    // Gives 0 or less above the first page and more than the count below the last.
    int pageAt(double y) const;
};

// paperInch: the paper rectangle in inches; marginsInch: the page margins in inches.
ScorellaPageGeometry ScorellaComputePageGeometry(const QRectF& paperInch,
                                                 const QMarginsF& marginsInch);
