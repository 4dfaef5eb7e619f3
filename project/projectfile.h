#pragma once
// The project file (".qvp"): the stored form of one project and of every project
// snapshot of the undo set. UTF-8 without BOM, LF line ends, one keyword record per
// line, names and paths in double quotes, reals as "%f" and integers as "%d" in the
// C locale, then the notation pad's item lines:
//
//   master_pitch <int>            (hundredths of a semitone)
//   master_tempo <int>            (hundredths of a percent)
//   master_vr <int>               (0..255)
//   master_eq "<preset>"
//   performance_transcribe <0|1>  (1 = transcribe)
//   audio_file_path "<working-copy WAV>"
//   marker "<label>" <seconds>                         one per marker
//   loop "<label>" <start> <end> <pitch> <tempo> <vr> "<preset>" <repeats> <delay>
//   scorella_... pad lines; text blocks from "scorella_textblock_begin ..." through
//   the line that starts "scorella_textblock_end"
//
// An empty line follows each of the six master lines and the last marker line.
// Writing what was read gives the same bytes; reading what was written gives the
// same state. Pure logic: no widgets, no globals. Any thread, one object per thread.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// Ranges the reader holds values within: those of the controls that set them.
constexpr int g_nQVPMinPitch = -2400;
constexpr int g_nQVPMaxPitch = 2400;
constexpr int g_nQVPMinTempo = 1000;
constexpr int g_nQVPMaxTempo = 40000;
constexpr int g_nQVPMinVR = 0;
constexpr int g_nQVPMaxVR = 255;
constexpr int g_nQVPMinRepeatCount = -1; // -1 = without end
constexpr int g_nQVPMaxRepeatCount = 999;
constexpr int g_nQVPMinDelay = 0; // whole seconds
constexpr int g_nQVPMaxDelay = 60;

struct CProjectMarker {
    QString m_csLabel;
    double m_dPosition = 0.0; // seconds
};

struct CProjectLoop {
    QString m_csLabel;
    double m_dStart = 0.0; // seconds
    double m_dEnd = 0.0;   // seconds
    int m_nPitch = 0;
    int m_nTempo = 10000;
    int m_nVR = 0;
    QString m_csEQ;
    int m_nRepeatCount = -1;
    int m_nDelay = 0;
};

// Everything a project file holds, as the writer takes it.
struct CProjectState {
    int m_nMasterPitch = 0;
    int m_nMasterTempo = 10000;
    int m_nMasterVR = 0;
    QString m_csMasterEQ;
    bool m_bTranscribe = false;
    QString m_csAudioFilePath;
    QVector<CProjectMarker> m_vMarkers;
    QVector<CProjectLoop> m_vLoops;
    // The pad's item lines as the pad link keeps them: single lines, or text blocks
    // either as one element with LFs or as separate header, text and end elements.
    QStringList m_slScData;
};

// One record as read, in file order (records take effect in that order).
struct CProjectRecord {
    enum EKind {
        MasterPitch,
        MasterTempo,
        MasterVR,
        MasterEQ,
        PerformanceTranscribe, // m_nValue 1 = transcribe, 0 = performance
        AudioFilePath,
        Marker,
        Loop,
        PadElement // a pad line, or a whole text block joined by LF
    };
    EKind m_eKind = PadElement;
    int m_nValue = 0; // master values (within range), mode
    QString m_csText; // preset name, path, pad element
    CProjectMarker m_marker;
    CProjectLoop m_loop; // values held within range; the end not yet snapped
};

class CProjectFile {
public:
    // The bytes of a project file for this state. Names and paths have a double quote
    // replaced by ' and line breaks by blanks (the format cannot carry them). Outside
    // text blocks only lines whose first token starts with "scorella_" are written;
    // pad lines lose the CRs at their end.
    static QByteArray Compose(const CProjectState& state);
    // Writes Compose(state) to path through a temporary file that replaces the old
    // one only when complete. False (the old file untouched) on any error; errorText
    // (optional) then says why.
    static bool Write(const QString& path, const CProjectState& state,
                      QString* errorText = nullptr);

    // Records of project file text. Tolerates CRLF, blank lines, unknown keywords,
    // lines with too few tokens, lines and fields of any length and a missing
    // text-block end.
    // Skips records with non-finite numbers, loop lines without exactly 10 tokens and
    // master pitch or tempo lines out of range; holds the master vocal reduction and
    // the loops' pitch, tempo, vocal reduction, repeat count and delay within range.
    // firstUnreadLine (optional) is set to the number (from 1) of the first line that
    // is neither blank nor taken as a record, 0 when every line was taken.
    static QVector<CProjectRecord> Parse(const QByteArray& bytes, int* firstUnreadLine = nullptr);
    enum EReadResult { ReadOk, ReadCannotOpen, ReadNoAudioFilePath };
    // Reads and parses the whole file. A file without an audio_file_path record is
    // refused (records left empty): it is not a project. whyNot (optional) then says
    // why for the user: the system's reason the file cannot be read, or
    // NotAProjectText.
    static EReadResult Read(const QString& path, QVector<CProjectRecord>& records,
                            QString* whyNot = nullptr);
    // Why bytes are no project: empty, or naming no song, with the first line that
    // could not be read (cut to kShownLineBytes, control characters replaced).
    static QString NotAProjectText(const QByteArray& bytes, int firstUnreadLine);
    static constexpr int kShownLineBytes = 80;

    // The state the records describe: later master values replace earlier ones;
    // markers, loops and pad elements are appended in order.
    static CProjectState StateFromRecords(const QVector<CProjectRecord>& records);
    static bool HasAudioFilePath(const QVector<CProjectRecord>& records);

    // The written "%f" end of a loop at the song's end reads back as exactly the
    // song's length: an end less than 0.0001 s from it becomes it.
    static double SnapLoopEnd(double dEnd, double dSongLength);
    // The same bytes with every audio_file_path line naming path instead.
    static QByteArray ReplaceAudioFilePath(const QByteArray& bytes, const QString& path);
    // A name or path as the writer stores it.
    static QString StorableName(const QString& name);
};
