#pragma once
// A Nero (NRG) image's track table: where each track's sectors lie in the image file.
// The table is a chain of chunks near the file's end, found through the footer ("NERO"
// and a 32-bit offset, or "NER5" and a 64-bit one; numbers big-endian). Disc-at-once
// images describe their tracks in DAOI/DAOX chunks (pregap, start and end offsets),
// track-at-once ones in ETNF/ETN2 chunks (offset and length); a CDTX chunk holds the
// CD-TEXT packs. Pure logic on the bytes given: no file is touched here. Any thread.
//
// The CD-TEXT is read here too, not through libcdio: libcdio's NRG reader asserts on
// tables that this reader accepts (a CUES chunk before an ETNF one, a track-at-once
// track whose start sector is not its place in the file), and its default log handler
// ends the program there.
//
// A track-at-once image holds only each track's own sectors: the two-second gaps that
// separate the tracks on a disc are not in the file, so a track is exactly its stretch.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

// How many bytes at the file's end the table may take: a disc's table is a few KiB.
constexpr qint64 kNrgMaxTableBytes = 1 << 20;

struct NrgTrack {
    int number = 0;     // 1..99, rising through the image
    bool audio = false; // an audio track
    qint64 offset = 0;  // first byte of the track's audio (INDEX 01) in the image file
    qint64 bytes = 0;   // its length: up to the next track's INDEX 01 when that track's
                        // pregap follows in the file (as on the disc), else the track's end
    QString problem;    // why an audio track is not read (its sector layout); empty when it is
};

struct NrgImage {
    QVector<NrgTrack> tracks;
    // CD-TEXT titles from the CDTX chunk, as its bytes: the album's at 0, a track's at its
    // number. Those of block 0 in a one-byte character set; none when there is no such
    // block.
    QHash<int, QByteArray> titles;
};

// Reads the table. tail: the file's last bytes (the whole file, or at least its last
// kNrgMaxTableBytes + 12 bytes); fileSize: the file's size. False, with *error saying
// why, when the bytes are no NRG image or its table is damaged: no footer, a chain that
// runs out of the file, no track, track numbers that do not rise, a track outside the
// image's data.
bool ParseNrgImage(const QByteArray& tail, qint64 fileSize, NrgImage* image, QString* error);
