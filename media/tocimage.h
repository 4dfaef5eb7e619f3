#pragma once
// A cdrdao TOC file: its tracks and their CD-TEXT titles, read from its own lines. Pure
// logic on bytes: no file is touched here but through the caller's TocFileLength. Any
// thread.
//
// libcdio never reads a TOC: it places a TOC's tracks wrongly (every file of a track at
// its sector 0, samples in the wrong byte order), and its CD-TEXT reader loses or cuts
// titles that cdrdao reads (blocks on one line, binary items, "//" and escapes inside a
// title, long paths, a quote in the folder's name).

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

#include <functional>

// One stretch of a track's audio: 16-bit stereo at 44.1 kHz, 4 bytes a frame.
struct TocPiece {
    QByteArray file;        // absolute path, the name's bytes as the TOC gives them (not
                            // always UTF-8); empty: silence (SILENCE, ZERO, PREGAP)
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
    // CD-TEXT titles of language block 0 as their bytes, unescaped and cut at a NUL: the
    // album's at 0, a track's at its number, the last one given where there are several.
    // Decoded as an NRG image's titles are.
    QHash<int, QByteArray> titles;
};

// Bytes of audio the file at path holds: its size for a raw file; its samples, as 16-bit
// stereo, for a decoded one. -1 with *error when it can not tell (missing, not 44.1 kHz
// stereo...). Asked for every file the TOC names, data files (raw) too. path is the file
// system's bytes, which need not be UTF-8: it must be opened as it is.
using TocFileLength = std::function<qint64(const QByteArray& path, bool decoded, QString* error)>;

// Reads the tracks as cdrdao does: statements of words, quoted texts and numbers over
// any number of lines, "//" starting a comment outside quotes. A quoted text runs to its
// closing quote, over lines; \" is a quote and \ooo (three octal digits) a byte, any
// other backslash stands for itself. A FILE or AUDIOFILE takes [SWAP] [#byte offset] start
// [length]; start and length are MM:SS:FF (75 sectors a second) or counts of samples (frames of 4
// bytes), a length of 0 or none meaning to the file's end. Raw files (FILE, AUDIOFILE and DATAFILE
// of any name but a sound file's) hold big-endian samples unless SWAP is given; a file
// named .wav, .aiff, .flac, .mp3 or .ogg is decoded and its positions count its own
// samples. SILENCE and ZERO add silence; START marks INDEX 01 (the track's length so far
// when no time is given), PREGAP adds silence before it. A data track's length counts its
// sectors (a DATAFILE's bytes in its mode's sector size) and is read only to check START.
// CD_TEXT blocks (LANGUAGE_MAP, LANGUAGE n { item "text" or item { binary } ... }) give
// the titles; ISRC, flags and INDEX are passed over. folder: the TOC's folder, absolute.
// False, with *error naming the line and what is wrong, for what cdrdao would refuse or
// what can not be read: an unknown word, a time or number out of range, a quoted text
// never closed, a backslash before a digit that begins no octal byte, a CD_TEXT block not closed
// before the TOC's end or a word that begins a statement (TRACK, FILE...), what is no item in a
// language's block, a file outside the folder or missing, a FIFO, a track with nothing of its own
// (a START at or beyond its end, a file that holds nothing from its start on), no track at all.
// Lines are named as they are in the file; where reading stops after a quoted text that ran over
// lines, the line it opened on is named first (a quote left out is the likely cause).
bool ParseTocImage(const QByteArray& toc, const QByteArray& folder, const TocFileLength& length,
                   TocImage* image, QString* error);
