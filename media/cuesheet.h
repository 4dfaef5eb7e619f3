#pragma once
// A CUE sheet's track table: the files it names, each track's file, mode and indexes,
// and its CD-TEXT (disc and track TITLE and PERFORMER). Pure logic on the sheet's bytes:
// names are not resolved and no file is touched here. Any thread.
//
// Positions are in CD sectors (1/75 s; 588 stereo frames of audio) counted from the
// start of the track's file; offsets and lengths in a file are in bytes.

#include <QByteArray>
#include <QString>
#include <QVector>

struct CueFile {
    QString name;    // as the sheet writes it, text decoded by DecodeCdText
    QByteArray type; // BINARY, MOTOROLA, WAVE, ..., in upper case
    // True for the raw types whose positions are bytes: BINARY (little-endian samples)
    // and MOTOROLA (big-endian samples).
    bool IsRaw() const;
};

struct CueTrack {
    int number = 0;         // 1..99, rising through the sheet
    int file = -1;          // index into CueSheet::files
    bool audio = false;     // mode AUDIO
    int sectorBytes = 2352; // bytes per sector of the mode in a raw file
    qint64 index0 = -1;     // INDEX 00 (start of the pregap); -1 when the sheet has none
    int index0File = -1;    // the file INDEX 00 lies in (the previous one in some sheets)
    qint64 index1 = 0;      // INDEX 01 (start of the track), in `file`
    QString title;
    QString performer;
};

struct CueSheet {
    QString title; // the disc's (album's) TITLE
    QString performer;
    QVector<CueFile> files; // in the order the sheet names them
    QVector<CueTrack> tracks;
};

// Reads a sheet (an optional UTF-8 byte-order mark, any line ends). False, with *error
// naming the line and what is wrong, when the sheet cannot be used: no track, a track
// before any file, a track without INDEX 01, indexes that go backwards, an unknown mode,
// a file name holding a NUL byte (which no file name can).
bool ParseCueSheet(const QByteArray& text, CueSheet* sheet, QString* error);

// CD-TEXT and names from a sheet: UTF-8 when the bytes are valid UTF-8, else Latin-1.
QString DecodeCdText(const QByteArray& bytes);

// One stretch of a raw file that holds a part of a track's audio.
struct CueSpan {
    int file = -1;     // index into CueSheet::files
    qint64 offset = 0; // first byte
    qint64 bytes = -1; // length; -1: up to the end of the file
};

// Where track t's audio lies: from its INDEX 01 to the next track's INDEX 01 (a next
// track's pregap at the head of its own file included, as on the disc), the last track
// up to the end of its file. Empty when t is not an audio track in a raw file.
QVector<CueSpan> CueTrackSpans(const CueSheet& sheet, int t);

// Byte offset of a position in file f: each stretch between two tracks' first indexes
// counts with the sector size of the track it belongs to.
qint64 CueFileOffset(const CueSheet& sheet, int f, qint64 sector);

// The path of a file a sheet names, for a sheet in sheetFolder (absolute): an absolute
// name as it stands; a relative one (a "\" read as "/") below sheetFolder. Empty, with
// *problem saying so, for a relative name that leads out of sheetFolder.
QString CueFilePath(const QString& sheetFolder, const QString& name, QString* problem);

// A folder and a file name in it where a file a sheet names may lie.
struct CueFilePlace {
    QString folder;
    QString fileName;
    bool operator==(const CueFilePlace& o) const {
        return folder == o.folder && fileName == o.fileName;
    }
};

// Where to look for a file a sheet in sheetFolder (absolute) names, in order: where
// CueFilePath puts it; for a name written on Windows (holding a "\" or starting with a
// drive letter) also its last component in sheetFolder. Empty, with *problem saying why,
// when there is no place to look: a name that leads only out of sheetFolder, or none.
QVector<CueFilePlace> CueFilePlaces(const QString& sheetFolder, const QString& name,
                                    QString* problem);
