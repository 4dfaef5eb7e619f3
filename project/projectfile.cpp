/*
 * Writes and reads the project text: master settings, the song's audio path, markers, loops and
 * pad elements kept as raw lines. Compose builds the text from a CProjectState, and Write hands
 * that text to WriteFileReplacing. Parse splits the bytes into lines, tokenizes each line with
 * NextLineToken and turns each line it knows into a CProjectRecord. It skips the lines it cannot
 * use and remembers the first of them. Read accepts a file only when it yields an audio_file_path
 * record, and NotAProjectText explains a rejection. StateFromRecords folds the records into a
 * state, and ReplaceAudioFilePath rewrites only the path lines of existing bytes.
 */
#include "project/projectfile.h"

#include "project/cnumber.h"
#include "core/parseregions.h"
#include "core/savefile.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace {
const char kBlockBegin[] = "scorella_textblock_begin";
// The end line is recognised by this prefix of "scorella_textblock_end", from the
// line's first character.
const char kBlockEnd[] = "scorella_textblock_en";
const char kPadPrefix[] = "scorella_";

// The file's lines without their LF and without a CR before it. A last line without
// LF counts; the empty text after a final LF does not.
QList<QByteArray> splitLines(const QByteArray& bytes) {
    // For "a\r\nb\n" this gives "a" and "b"; for "a\nb" it also gives "a" and "b".
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

// The line's tokens by the tokenizer's rules, up to the line's first NUL. The tokenizer
// itself stops before a token of 32,768 bytes or more (its lengths are 16-bit), but a
// label field takes 32,767 characters of up to three UTF-8 bytes each: the reader takes
// tokens of any length by the same rule.
QList<QByteArray> lineTokens(const QByteArray& line) {
    QList<QByteArray> tokens;
    const char* p = line.constData();
    const char* start = nullptr;
    const char* end = nullptr;
    while (NextLineToken(p, &start, &end))
        tokens.append(QByteArray(start, end - start));
    return tokens;
}

QByteArray firstToken(const QByteArray& line) {
    // A line with no tokens gives an empty array, so the prefix checks made on it fail.
    return lineTokens(line).value(0);
}

QString token(const QList<QByteArray>& t, int i) {
    return QString::fromUtf8(t.at(i));
}
int intToken(const QList<QByteArray>& t, int i) {
    return CLocaleToInt(t.at(i).constData());
}
double realToken(const QList<QByteArray>& t, int i) {
    return CLocaleToDouble(t.at(i).constData());
}

QByteArray quoted(const QString& name) {
    // StorableName leaves no double quote, line break or NUL inside, so a name stays one quoted
    // token on one line; for example, say "hi" is stored as "say 'hi'".
    return '"' + CProjectFile::StorableName(name).toUtf8() + '"';
}

// The pad's lines as the reader will take them back: outside text blocks only lines
// whose first token starts with "scorella_"; inside a block every line.
void composePadLines(const QStringList& elements, QByteArray& out) {
    bool inBlock = false;
    for (const QString& element : elements) {
        // An element may hold several lines; each is judged on its own, so lines of an element
        // that the reader would not take back are dropped here.
        const QList<QByteArray> lines = element.toUtf8().split('\n');
        for (QByteArray line : lines) {
            // Every CR at the end goes: one left there would read back as part of
            // the line end, and the line would not read back as written.
            while (line.endsWith('\r'))
                line.chop(1);
            if (inBlock) {
                if (line.startsWith(kBlockEnd))
                    inBlock = false;
            } else {
                const QByteArray first = firstToken(line);
                if (!first.startsWith(kPadPrefix))
                    continue;
                // inBlock carries over from one element to the next, so a block left open in one
                // element takes every line of the following elements verbatim until an end line.
                inBlock = first.startsWith(kBlockBegin);
            }
            out += line;
            out += '\n';
        }
    }
}
} // namespace

QString CProjectFile::StorableName(const QString& name) {
    QString s = name;
    s.replace(QLatin1Char('"'), QLatin1Char('\''));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QChar(0), QLatin1Char(' '));
    return s;
}

QByteArray CProjectFile::Compose(const CProjectState& state) {
    QByteArray out;
    // The blank lines give no tokens, and Parse skips them.
    out += "master_pitch " + QByteArray::number(state.m_nMasterPitch) + "\n\n";
    out += "master_tempo " + QByteArray::number(state.m_nMasterTempo) + "\n\n";
    out += "master_vr " + QByteArray::number(state.m_nMasterVR) + "\n\n";
    out += "master_eq " + quoted(state.m_csMasterEQ) + "\n\n";
    out += "performance_transcribe " + QByteArray(state.m_bTranscribe ? "1" : "0") + "\n\n";
    out += "audio_file_path " + quoted(state.m_csAudioFilePath) + "\n\n";
    for (const CProjectMarker& m : state.m_vMarkers)
        out += "marker " + quoted(m.m_csLabel) + ' ' + CLocaleFixed6(m.m_dPosition) + '\n';
    if (!state.m_vMarkers.isEmpty())
        out += '\n';
    for (const CProjectLoop& l : state.m_vLoops) {
        // A loop line has exactly ten tokens, in the order Parse reads them back and requires:
        // label, start, end, pitch, tempo, VR, EQ, repeat count and delay.
        out += "loop " + quoted(l.m_csLabel) + ' ' + CLocaleFixed6(l.m_dStart) + ' ' +
               CLocaleFixed6(l.m_dEnd) + ' ' + QByteArray::number(l.m_nPitch) + ' ' +
               QByteArray::number(l.m_nTempo) + ' ' + QByteArray::number(l.m_nVR) + ' ' +
               quoted(l.m_csEQ) + ' ' + QByteArray::number(l.m_nRepeatCount) + ' ' +
               QByteArray::number(l.m_nDelay) + '\n';
    }
    composePadLines(state.m_slScData, out);
    return out;
}

bool CProjectFile::Write(const QString& path, const CProjectState& state, QString* errorText) {
    return WriteFileReplacing(path, Compose(state), errorText);
}

QVector<CProjectRecord> CProjectFile::Parse(const QByteArray& bytes, int* firstUnreadLine) {
    QVector<CProjectRecord> records;
    if (firstUnreadLine)
        *firstUnreadLine = 0;
    const QList<QByteArray> lines = splitLines(bytes);
    // i advances inside the body because a text block consumes the lines that follow its begin
    // line.
    for (int i = 0; i < lines.size();) {
        const int lineNumber = i + 1;
        const QByteArray& line = lines.at(i++);
        const QList<QByteArray> t = lineTokens(line);
        if (t.isEmpty())
            continue;
        // Only the first unusable line is kept; later ones do not replace it.
        const auto unread = [&] {
            if (firstUnreadLine && *firstUnreadLine == 0)
                *firstUnreadLine = lineNumber;
        };
        const QByteArray& key = t.first();
        const qsizetype n = t.size();
        CProjectRecord r;
        if (key == "master_pitch" || key == "master_tempo" || key == "master_vr") {
            if (n < 2) {
                unread();
                continue;
            }
            // Pitch and tempo out of range drop the record, but VR is clamped: a VR above
            // g_nQVPMaxVR is stored as g_nQVPMaxVR.
            const int v = intToken(t, 1);
            // A master pitch or tempo out of range is no value: the current one stays.
            if (key == "master_pitch") {
                if (v < g_nQVPMinPitch || v > g_nQVPMaxPitch) {
                    unread();
                    continue;
                }
                r.m_eKind = CProjectRecord::MasterPitch;
                r.m_nValue = v;
            } else if (key == "master_tempo") {
                if (v < g_nQVPMinTempo || v > g_nQVPMaxTempo) {
                    unread();
                    continue;
                }
                r.m_eKind = CProjectRecord::MasterTempo;
                r.m_nValue = v;
            } else {
                r.m_eKind = CProjectRecord::MasterVR;
                r.m_nValue = std::clamp(v, g_nQVPMinVR, g_nQVPMaxVR);
            }
        } else if (key == "master_eq" || key == "audio_file_path") {
            if (n < 2) {
                unread();
                continue;
            }
            r.m_eKind =
                key == "master_eq" ? CProjectRecord::MasterEQ : CProjectRecord::AudioFilePath;
            r.m_csText = token(t, 1);
        } else if (key == "performance_transcribe") {
            if (n < 2) {
                unread();
                continue;
            }
            r.m_eKind = CProjectRecord::PerformanceTranscribe;
            // Any value starting with '0' means off and anything else means on: "01" gives 0 and
            // "no" gives 1.
            r.m_nValue = t.at(1).startsWith('0') ? 0 : 1;
        } else if (key == "marker") {
            if (n < 3) {
                unread();
                continue;
            }
            r.m_eKind = CProjectRecord::Marker;
            r.m_marker.m_csLabel = token(t, 1);
            r.m_marker.m_dPosition = realToken(t, 2);
            // An infinite or NaN position drops the marker.
            if (!std::isfinite(r.m_marker.m_dPosition)) {
                unread();
                continue;
            }
        } else if (key == "loop") {
            // Exactly ten tokens; a line with one token too many or too few is unusable.
            if (n != 10) {
                unread();
                continue;
            }
            r.m_eKind = CProjectRecord::Loop;
            CProjectLoop& l = r.m_loop;
            l.m_csLabel = token(t, 1);
            l.m_dStart = realToken(t, 2);
            l.m_dEnd = realToken(t, 3);
            if (!std::isfinite(l.m_dStart) || !std::isfinite(l.m_dEnd)) {
                unread();
                continue;
            }
            // A loop is never dropped for an out-of-range number: each is clamped into its range
            // instead.
            l.m_nPitch = std::clamp(intToken(t, 4), g_nQVPMinPitch, g_nQVPMaxPitch);
            l.m_nTempo = std::clamp(intToken(t, 5), g_nQVPMinTempo, g_nQVPMaxTempo);
            l.m_nVR = std::clamp(intToken(t, 6), g_nQVPMinVR, g_nQVPMaxVR);
            l.m_csEQ = token(t, 7);
            l.m_nRepeatCount =
                std::clamp(intToken(t, 8), g_nQVPMinRepeatCount, g_nQVPMaxRepeatCount);
            l.m_nDelay = std::clamp(intToken(t, 9), g_nQVPMinDelay, g_nQVPMaxDelay);
        } else if (key.startsWith(kBlockBegin)) {
            QByteArray block = line;
            while (i < lines.size()) {
                const QByteArray& text = lines.at(i++);
                block += '\n';
                block += text;
                if (text.startsWith(kBlockEnd))
                    break;
            }
            r.m_eKind = CProjectRecord::PadElement;
            r.m_csText = QString::fromUtf8(block);
        } else if (key.startsWith(kPadPrefix)) {
            r.m_eKind = CProjectRecord::PadElement;
            r.m_csText = QString::fromUtf8(line);
        } else {
            // A key the reader does not know makes the line unusable.
            unread();
            continue;
        }
        records.append(r);
    }
    return records;
}

CProjectFile::EReadResult CProjectFile::Read(const QString& path, QVector<CProjectRecord>& records,
                                             QString* whyNot) {
    // Cleared first so that every failing return leaves records empty.
    records.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (whyNot)
            *whyNot = file.errorString();
        return ReadCannotOpen;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (whyNot)
            *whyNot = file.errorString();
        return ReadCannotOpen;
    }
    int firstUnread = 0;
    QVector<CProjectRecord> parsed = Parse(bytes, &firstUnread);
    // An audio_file_path record is the only requirement; unusable lines elsewhere do not reject
    // the file.
    if (!HasAudioFilePath(parsed)) {
        if (whyNot)
            *whyNot = NotAProjectText(bytes, firstUnread);
        return ReadNoAudioFilePath;
    }
    records = std::move(parsed);
    return ReadOk;
}

QString CProjectFile::NotAProjectText(const QByteArray& bytes, int firstUnreadLine) {
    // A file of only whitespace gets the empty-file message rather than a line quote.
    if (bytes.trimmed().isEmpty())
        return QStringLiteral("The file is empty: it is not a project file.");
    QString text = QStringLiteral("It is not a project file: it names no song (no "
                                  "audio_file_path line).");
    const QList<QByteArray> lines = splitLines(bytes);
    // 0 means that no line was unusable, so only the general text is given.
    if (firstUnreadLine < 1 || firstUnreadLine > lines.size())
        return text;
    // The line as far as a box can show it: short, one line, no control characters.
    const QByteArray& raw = lines.at(firstUnreadLine - 1);
    // The cut is made in bytes, before decoding.
    QString shown = QString::fromUtf8(raw.left(kShownLineBytes));
    for (QChar& c : shown) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QChar(0xfffd);
    }
    if (raw.size() > kShownLineBytes)
        shown += QStringLiteral("...");
    return text +
           QStringLiteral("\n\nLine %1 could not be read:\n\n\t%2").arg(firstUnreadLine).arg(shown);
}

bool CProjectFile::HasAudioFilePath(const QVector<CProjectRecord>& records) {
    return std::any_of(records.begin(), records.end(), [](const CProjectRecord& r) {
        return r.m_eKind == CProjectRecord::AudioFilePath;
    });
}

CProjectState CProjectFile::StateFromRecords(const QVector<CProjectRecord>& records) {
    // A kind that holds one value takes the last record of that kind, while markers, loops and pad
    // elements are appended in file order. A kind with no record keeps the CProjectState default.
    CProjectState s;
    for (const CProjectRecord& r : records) {
        switch (r.m_eKind) {
        case CProjectRecord::MasterPitch:
            s.m_nMasterPitch = r.m_nValue;
            break;
        case CProjectRecord::MasterTempo:
            s.m_nMasterTempo = r.m_nValue;
            break;
        case CProjectRecord::MasterVR:
            s.m_nMasterVR = r.m_nValue;
            break;
        case CProjectRecord::MasterEQ:
            s.m_csMasterEQ = r.m_csText;
            break;
        case CProjectRecord::PerformanceTranscribe:
            s.m_bTranscribe = r.m_nValue != 0;
            break;
        case CProjectRecord::AudioFilePath:
            s.m_csAudioFilePath = r.m_csText;
            break;
        case CProjectRecord::Marker:
            s.m_vMarkers.append(r.m_marker);
            break;
        case CProjectRecord::Loop:
            s.m_vLoops.append(r.m_loop);
            break;
        case CProjectRecord::PadElement:
            s.m_slScData.append(r.m_csText);
            break;
        }
    }
    return s;
}

double CProjectFile::SnapLoopEnd(double dEnd, double dSongLength) {
    // An end within 0.0001 of the song length becomes the length itself: 179.99995 with a length
    // of 180 gives 180.
    return std::fabs(dEnd - dSongLength) < 0.0001 ? dSongLength : dEnd;
}

QByteArray CProjectFile::ReplaceAudioFilePath(const QByteArray& bytes, const QString& path) {
    // Splits on LF only, so each line keeps its CR and the join gives back the other bytes
    // unchanged; a replaced line is written without its CR.
    QList<QByteArray> lines = bytes.split('\n');
    bool inBlock = false;
    for (QByteArray& line : lines) {
        QByteArray bare = line;
        if (bare.endsWith('\r'))
            bare.chop(1);
        if (inBlock) {
            // The end line itself is skipped, so a path line inside a block is never rewritten.
            inBlock = !bare.startsWith(kBlockEnd);
            continue;
        }
        const QByteArray first = firstToken(bare);
        if (first.startsWith(kBlockBegin))
            inBlock = true;
        else if (first == "audio_file_path")
            line = "audio_file_path " + quoted(path);
    }
    return lines.join('\n');
}
