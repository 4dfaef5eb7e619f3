#pragma once
// The poppler tools (pdfinfo, pdftotext, pdftoppm) run on a printed PDF.

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

inline bool HasPdfTools() {
    return !QStandardPaths::findExecutable("pdfinfo").isEmpty() &&
           !QStandardPaths::findExecutable("pdftotext").isEmpty() &&
           !QStandardPaths::findExecutable("pdftoppm").isEmpty();
}

// Standard output of the tool, empty when it fails.
inline QString RunPdfTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString PdfInfoField(const QString& pdf, const QString& field) {
    const QString info = RunPdfTool("pdfinfo", {pdf});
    const QRegularExpression re("^" + field + ":\\s*(.*)$", QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = re.match(info);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

inline int PdfPages(const QString& pdf) {
    const QString v = PdfInfoField(pdf, "Pages");
    return v.isEmpty() ? -1 : v.toInt();
}

// The text of one sheet (numbered from 1).
inline QString PdfSheetText(const QString& pdf, int sheet) {
    const QString n = QString::number(sheet);
    return RunPdfTool("pdftotext", {"-f", n, "-l", n, pdf, "-"});
}

// One sheet rasterised at the given resolution.
inline QImage PdfSheetImage(const QString& pdf, int sheet, const QString& outBase, int dpi = 60) {
    const QString n = QString::number(sheet);
    RunPdfTool("pdftoppm",
               {"-f", n, "-l", n, "-r", QString::number(dpi), "-png", "-singlefile", pdf, outBase});
    return QImage(outBase + ".png").convertToFormat(QImage::Format_RGB32);
}

// Pixels whose green stands clearly above red and blue: selection marks.
inline int GreenPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.green() > c.red() + 60 && c.green() > c.blue() + 60)
                ++n;
        }
    return n;
}

inline int DarkPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 100)
                ++n;
    return n;
}

// The darkest grey level (0 black .. 255 white) of any pixel.
inline int DarkestGrey(const QImage& image) {
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

// Neutral pixels of a light grey (the page outlines' colour, 192, give or take the
// smoothing of a thin line).
inline int LightGreyPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.red() >= 170 && c.red() <= 215 && std::abs(c.red() - c.green()) < 8 &&
                 std::abs(c.red() - c.blue()) < 8;
        }
    return n;
}
