#include "media/converter.h"

#include "base/fileutil.h"
#include "base/globals.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <locale.h>
#include <string.h>
#include <sys/stat.h>

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A decimal number read as the C library would, but always with "." as the separator
// whatever the process locale: blanks, an optional sign, digits, an optional fraction and
// (when allowed) an exponent. *found is false when no digit could be read.
double scanNumber(const char* p, bool allowFraction, bool* found) {
    const char* s = p;
    while (isBlank(*s))
        ++s;
    const char* start = s;
    if (*s == '+' || *s == '-')
        ++s;
    int digits = 0;
    while (isDigit(*s)) {
        ++s;
        ++digits;
    }
    if (allowFraction && *s == '.') {
        const char* f = s + 1;
        int fractionDigits = 0;
        while (isDigit(*f)) {
            ++f;
            ++fractionDigits;
        }
        if (digits + fractionDigits > 0) {
            s = f;
            digits += fractionDigits;
        }
    }
    if (digits == 0) {
        *found = false;
        return 0.0;
    }
    if (allowFraction && (*s == 'e' || *s == 'E')) {
        const char* e = s + 1;
        if (*e == '+' || *e == '-')
            ++e;
        if (isDigit(*e)) {
            while (isDigit(*e))
                ++e;
            s = e;
        }
    }
    *found = true;
    bool ok = false;
    const double value = QByteArray(start, static_cast<int>(s - start)).toDouble(&ok);
    return ok ? value : 0.0;
}

// "HH:MM:SS.cc" starting at s (sign already taken); false unless all three parts are there.
bool scanClock(const char* s, double* seconds) {
    const char* h = s;
    while (isDigit(*s))
        ++s;
    if (s == h || *s != ':')
        return false;
    const double hours = QByteArray(h, static_cast<int>(s - h)).toDouble();
    const char* m = ++s;
    while (isDigit(*s))
        ++s;
    if (s == m || *s != ':')
        return false;
    const double minutes = QByteArray(m, static_cast<int>(s - m)).toDouble();
    const char* sec = ++s;
    while (isDigit(*s))
        ++s;
    if (*s == '.') {
        ++s;
        while (isDigit(*s))
            ++s;
    }
    if (s == sec || !isDigit(*sec))
        return false;
    *seconds =
        hours * 3600.0 + minutes * 60.0 + QByteArray(sec, static_cast<int>(s - sec)).toDouble();
    return true;
}

QString canonicalOrFolderPath(const QString& path) {
    const QFileInfo fi(path);
    if (fi.exists())
        return fi.canonicalFilePath();
    const QString folder = QFileInfo(fi.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        return QDir::cleanPath(fi.absoluteFilePath());
    return folder + QLatin1Char('/') + fi.fileName();
}

} // namespace

QString ConverterProgram() {
    return ResolveToolPath(g_csFFMpegExe);
}

QString AbsoluteMediaPath(const QString& path) {
    if (path.isEmpty())
        return path;
    return QFileInfo(path).absoluteFilePath();
}

QStringList SplitConverterOptions(const QString& options) {
    return options.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QStringList DefaultImportCommand(const QString& program, const QString& source,
                                 const QString& audioOptions, const QString& dest) {
    QStringList command{program, QStringLiteral("-y"), QStringLiteral("-i"),
                        AbsoluteMediaPath(source)};
    command += SplitConverterOptions(audioOptions);
    command << QStringLiteral("-ac") << QStringLiteral("2") << AbsoluteMediaPath(dest);
    return command;
}

QStringList ExportConversionCommand(const QString& program, const QString& source,
                                    const QString& options, const QString& dest) {
    QStringList command{program, QStringLiteral("-y"), QStringLiteral("-i"),
                        AbsoluteMediaPath(source)};
    command += SplitConverterOptions(options);
    command << AbsoluteMediaPath(dest);
    return command;
}

QString CommandRecordLine(const QStringList& command, const QString& source, const QString& dest) {
    const QString src = AbsoluteMediaPath(source);
    const QString dst = AbsoluteMediaPath(dest);
    QStringList words;
    for (int i = 0; i < command.size(); ++i) {
        const QString& w = command.at(i);
        const bool quote =
            i == 0 || (!w.isEmpty() && (w == src || w == dst || w == source || w == dest));
        words << (quote ? QLatin1Char('"') + w + QLatin1Char('"') : w);
    }
    return words.join(QLatin1Char(' '));
}

double GetCurrentTimeFromFFMpegText(const char* text) {
    if (!text)
        return 0.0;
    const char* hit = std::strstr(text, " time=");
    if (!hit)
        return 0.0;
    const char* p = hit + 6;
    const char* s = p;
    while (isBlank(*s))
        ++s;
    double sign = 1.0;
    if (*s == '-' || *s == '+') {
        sign = *s == '-' ? -1.0 : 1.0;
        ++s;
    }
    const char* d = s;
    while (isDigit(*d))
        ++d;
    if (d > s && *d == ':') {
        double seconds = 0.0;
        return scanClock(s, &seconds) ? sign * seconds : 0.0;
    }
    bool found = false;
    return scanNumber(p, true, &found);
}

bool ConverterProgressReader::feed(const QByteArray& chunk, double* seconds) {
    m_pending.append(chunk);
    const qsizetype cut = std::max(m_pending.lastIndexOf('\r'), m_pending.lastIndexOf('\n'));
    if (cut < 0) {
        // A converter that never ends a line: drop the text rather than grow without bound.
        if (m_pending.size() > 65536)
            m_pending.clear();
        return false;
    }
    QByteArray complete = m_pending.left(cut + 1);
    m_pending.remove(0, cut + 1);
    const qsizetype nul = complete.indexOf('\0');
    if (nul >= 0)
        complete.truncate(nul);
    if (!complete.contains(" time="))
        return false;
    *seconds = GetCurrentTimeFromFFMpegText(complete.constData());
    return true;
}

int ConverterProgressValue(double seconds, double duration, int previous) {
    if (seconds >= 1e10 || !(seconds > 0.0) || !(duration > 0.0))
        return previous;
    const double value = seconds / duration * 10000.0;
    if (!(value >= 0.0) || value > 10000.0)
        return previous;
    return static_cast<int>(value);
}

bool ParseDurationText(const QString& text, double* seconds) {
    const int at = text.indexOf(QLatin1String("Duration: "));
    if (at < 0)
        return false;
    const QByteArray field = text.mid(at, 64).toUtf8();
    auto readAt = [&field](int offset, bool fraction) {
        if (offset >= field.size())
            return 0.0;
        bool found = false;
        const double v = scanNumber(field.constData() + offset, fraction, &found);
        return found ? v : 0.0;
    };
    const double hours = readAt(10, false);
    const double minutes = readAt(13, false);
    const double secs = readAt(16, true);
    const double length = secs + (hours * 3600.0 + minutes * 60.0);
    if (length == 0.0)
        return false;
    if (seconds)
        *seconds = length;
    return true;
}

namespace {
QString lineFrom(const QString& text, int at) {
    int end = text.size();
    for (int i = at; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\n') || text.at(i) == QLatin1Char('\r')) {
            end = i;
            break;
        }
    }
    return text.mid(at, end - at);
}

int secondPieceAsInt(const QString& part) {
    const QStringList pieces = part.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (pieces.size() < 2)
        return 0;
    bool ok = false;
    const int value = pieces.at(1).toInt(&ok, 10);
    return ok ? value : 0;
}
} // namespace

int ParseBitrateText(const QString& text) {
    const int audio = text.indexOf(QLatin1String("Audio: "));
    if (audio >= 0) {
        const QStringList parts = lineFrom(text, audio).split(QLatin1Char(','), Qt::KeepEmptyParts);
        if (parts.size() >= 5)
            return secondPieceAsInt(parts.at(4));
    }
    const int summary = text.indexOf(QLatin1String("bitrate: "));
    if (summary < 0)
        return 0;
    return secondPieceAsInt(lineFrom(text, summary));
}

namespace {
// The texts of the system's error numbers as a program writes them: in the C locale (the
// converter sets none) and in the one the environment names.
QList<QByteArray> errorTexts(const QList<int>& numbers) {
    QList<QByteArray> texts;
    for (const char* name : {"C", ""}) {
        const locale_t locale = newlocale(LC_ALL_MASK, name, locale_t(0));
        if (!locale)
            continue;
        for (int e : numbers) {
            const QByteArray text(strerror_l(e, locale));
            if (!text.isEmpty() && !texts.contains(text))
                texts << text;
        }
        freelocale(locale);
    }
    return texts;
}

QList<QByteArray> systemErrorTexts() {
    QList<int> numbers;
    for (int e = 1; e < 256; ++e)
        numbers << e;
    return errorTexts(numbers);
}

// Lines up to a NUL, split at "\r" and "\n" (progress reports end in "\r").
QList<QByteArray> converterLines(const QByteArray& errorOutput) {
    QByteArray output = errorOutput;
    const qsizetype nul = output.indexOf('\0');
    if (nul >= 0)
        output.truncate(nul);
    output.replace('\r', '\n');
    return output.split('\n');
}

// "<what>: <text>" at a line's end, the colon and blank before the error's text.
bool endsWithSystemError(const QByteArray& line, const QByteArray& text) {
    return line.endsWith(text) && line.size() > text.size() + 1 &&
           line.at(line.size() - text.size() - 2) == ':' &&
           line.at(line.size() - text.size() - 1) == ' ';
}
} // namespace

QString ConverterSystemError(const QByteArray& errorOutput) {
    static const QList<QByteArray> texts = systemErrorTexts();
    const QList<QByteArray> lines = converterLines(errorOutput);
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const QByteArray trimmed = line->trimmed();
        for (const QByteArray& text : texts) {
            if (endsWithSystemError(trimmed, text))
                return QString::fromLocal8Bit(text);
        }
    }
    return QString();
}

bool ConverterReportedWriteError(const QByteArray& errorOutput) {
    // FFmpeg's own words where a write of its output failed, whatever the reason.
    static const char* const kWriteFailures[] = {"Error writing trailer of ",
                                                 "Error closing file ",
                                                 "av_interleaved_write_frame(): ",
                                                 "Error muxing a packet",
                                                 "Error submitting a packet to the muxer",
                                                 "Could not write header for output file"};
    // Errors that only a write meets: a full disk, a quota, a file size limit.
    static const QList<QByteArray> diskTexts = errorTexts({ENOSPC, EDQUOT, EFBIG});
    for (const QByteArray& line : converterLines(errorOutput)) {
        for (const char* failure : kWriteFailures) {
            if (line.contains(failure))
                return true;
        }
        const QByteArray trimmed = line.trimmed();
        for (const QByteArray& text : diskTexts) {
            if (endsWithSystemError(trimmed, text))
                return true;
        }
    }
    return false;
}

bool ConverterRunSucceeded(bool normalExit, int exitCode, const QString& dest,
                           const QByteArray& errorOutput) {
    return normalExit && exitCode == 0 && !ConverterReportedWriteError(errorOutput) &&
           FileSize(dest) > 0;
}

bool IsSameFile(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (canonicalOrFolderPath(a) == canonicalOrFolderPath(b))
        return true;
    struct stat sa, sb;
    if (::stat(a.toUtf8().constData(), &sa) != 0 || ::stat(b.toUtf8().constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
