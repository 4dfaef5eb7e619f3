#pragma once
// Frame-range operations on sound files, the sample work behind every edit.
//
// Each function reads a source file with libsndfile and writes a new destination file
// in the source's format (sample rate, channel count, format code), copying, leaving
// out, inserting or changing frames on the way. The source is never modified.
//
// Units: frame indexes from 0 (one frame = one sample per channel), 64-bit so long
// songs never wrap. A section runs from start to end, both included.
// Samples travel as doubles normalised to -1.0 .. 1.0; the destination has libsndfile's
// clipping on, so gains above 1 saturate instead of wrapping, and frames an edit does
// not touch are bit-exact copies of the source's.
// Threads: any one thread; the files must not be used by anything else during a call.
// The first int argument of every function is ignored (callers pass 0).

#include <QString>
#include <QtGlobal>

// Results. The callers word the message for the user.
enum WavSectionCode {
    WavSectionDone = 0,              // destination complete and closed
    WavSectionSourceFailed = 1,      // source cannot be opened; nothing created
    WavSectionDestinationFailed = 2, // destination cannot be created (or names the
                                     // source or the clip); source closed
    WavSectionClipFailed = 3,        // clip cannot be opened; destination exists, empty
    WavSectionWriteFailed = 4,       // fewer frames stored than handed, or closing the
                                     // destination failed (disk full); destination
                                     // exists, partly written
    WavSectionClipMismatch = 5,      // clip's channel count or sample rate differs from
                                     // the source's; destination exists, empty
    WavSectionBadRange = 6,          // negative frame or count, or end before start;
                                     // nothing opened
};

// Destination = source frames start..end. A start beyond the source's end gives an
// empty destination (result 0).
int CopyAudioSectionFromFile(int, const QString& source, const QString& destination, qint64 start,
                             qint64 end);

// Destination = frames 0..start-1, then end+1..last.
int DeleteAudioSectionFromFile(int, const QString& source, const QString& destination, qint64 start,
                               qint64 end);

// Destination = frames 0..at-1, every frame of the clip, then frames at..last.
// The clip must have the source's channel count and sample rate (else 5).
int PasteAudioSectionIntoFile(int, const QString& source, const QString& destination,
                              const QString& clip, qint64 at);

// Destination = frames 0..at-1, count frames of digital silence, then frames at..last.
int InsertAudioSilenceIntoFile(int, const QString& source, const QString& destination, qint64 at,
                               qint64 count);

// Destination = source with every sample of start..end multiplied by gain (0.0 silences).
int ChangeAudioVolumeOfFile(int, const QString& source, const QString& destination, double gain,
                            qint64 start, qint64 end);

// Linear fades over start..end: from silence (in) or down to silence (out). The factor
// moves by 1/L per frame (L = end - start + 1), half a step between the two samples of
// a stereo frame.
int FadeAudioVolumeOfFileIn(int, const QString& source, const QString& destination, qint64 start,
                            qint64 end);
int FadeAudioVolumeOfFileOut(int, const QString& source, const QString& destination, qint64 start,
                             qint64 end);
