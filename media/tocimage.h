#pragma once
// A cdrdao TOC file: its tracks read from its own lines, and a copy made readable for
// libcdio (which gives the CD-TEXT titles).
//
// The copy: libcdio opens the files a TOC names relative to the working folder (Quavoro's
// is its bundle folder), not to the TOC's, and it refuses the LANGUAGE_MAP and SIZE_INFO blocks
// that come with CD-TEXT and a file's SWAP. The copy names every file by its absolute path (a
// relative name against the TOC's own folder, never out of it) and leaves those blocks and SWAP
// out; everything else, the CD-TEXT titles included, stays as written. A name is only ever opened
// as a file.
//
// The copy is made as libcdio reads a TOC: line by line, a keyword first on its line, "//"
// starting a comment anywhere (inside quotes too), a quoted text ending at the next
// quote. libcdio's own track table is not used: it places a TOC's tracks wrongly (every
// file of a track at its sector 0, samples in the wrong byte order). Pure logic on bytes:
// no file is touched here but through the caller's TocFileLength. Any thread.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

#include <functional>

struct TocCopy {
    QByteArray text;         // the TOC to give libcdio
    QList<QByteArray> files; // the files it names, absolute, each once, in order
};

// folder: the TOC's folder, absolute, as the file system names it. False, with *error
// naming the line and what is wrong, for a TOC that cannot be made safe: a NUL byte, a
// file named by nothing or outside the TOC's folder, a left-out block without its braces,
// or a folder whose name a TOC cannot hold (a quote or a line break).
bool MakeTocCopyForLibcdio(const QByteArray& toc, const QByteArray& folder, TocCopy* copy,
                           QString* error);

// One stretch of a track's audio: 16-bit stereo at 44.1 kHz, 4 bytes a frame.
struct TocPiece {
    QByteArray file;        // absolute path; empty: silence (SILENCE, ZERO, PREGAP)
    qint64 offset = 0;      // the first byte in the file's raw bytes, or in a decoded
                            // file's samples (as 16-bit little-endian stereo)
    qint64 bytes = 0;       // its length, whole frames
    bool bigEndian = false; // raw samples most significant byte first (cdrdao's own order)
    bool decoded = false;   // a sound file (WAV...) read through the audio library
};

struct TocTrack {
    int number = 0; // 1..99, in the TOC's order
    bool audio = false;
    // From the track's START (INDEX 01) to its end on the disc: the next track's pregap
    // (what comes before its START) included, as on the disc.
    QVector<TocPiece> pieces;
};

struct TocImage {
    QVector<TocTrack> tracks;
};

// Bytes of audio the file at path holds: its size for a raw file; its samples, as 16-bit
// stereo, for a decoded one. -1 with *error when it can not tell (missing, not 44.1 kHz
// stereo...).
using TocFileLength = std::function<qint64(const QByteArray& path, bool decoded, QString* error)>;

// Reads the tracks as cdrdao does: statements of words, quoted texts (with cdrdao's
// backslash escapes) and numbers over any number of lines, "//" starting a comment
// outside quotes. A FILE or AUDIOFILE takes [SWAP] [#byte offset] start [length]; start
// and length are MM:SS:FF (75 sectors a second) or counts of samples (frames of 4 bytes),
// a length of 0 or none meaning to the file's end. Raw files (FILE, AUDIOFILE and DATAFILE
// of any name but a sound file's) hold big-endian samples unless SWAP is given; a file
// named .wav, .aiff, .flac, .mp3 or .ogg is decoded and its positions count its own
// samples. SILENCE and ZERO add silence; START marks INDEX 01 (the track's length so far
// when no time is given), PREGAP adds silence before it. CD-TEXT, ISRC, flags and INDEX
// are passed over. folder: the TOC's folder, absolute. False, with *error naming the line
// and what is wrong, for what cdrdao would refuse or what can not be read: an unknown
// word, a time or number out of range, a file outside the folder, a FIFO, a START beyond
// the track, no track at all.
bool ParseTocImage(const QByteArray& toc, const QByteArray& folder, const TocFileLength& length,
                   TocImage* image, QString* error);
