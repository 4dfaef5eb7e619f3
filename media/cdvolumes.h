#pragma once
// Audio-CD volumes: every audio disc in a drive, every CD image named in the settings
// ("Quavoro 3/CDImages") or in QUAVORO_CD_IMAGES, and every folder named in
// QUAVORO_CD_FOLDERS is one volume: a folder of track files "N Title.aiff".
//
// Discs and images are presented as folders made in the Temp data folder. Their track
// files exist from the listing on, empty; a track's audio is extracted only when a
// reader asks for it (PrepareAudioCDTrack), so listing a long disc costs nothing. The
// folders are removed at eject and at exit.
//
// GUI thread only. Lists (colon-separated) are read at every call, so a disc inserted or
// removed between two calls is seen by the next one.

#include <QString>
#include <QStringList>

// True exactly when at least one audio-CD volume is there.
bool isAudioCDAvailable();

// Root folders of all volumes in a stable order: drives, images, folders, each in the
// order found or listed. Empty when there is none.
QStringList getAudioCDFSVolumeList();

// Ejects the first volume: a drive's disc is ejected, an image or folder is dropped
// from the list for the rest of the run. 0 when done, 1 when there is no volume, any
// other value when the drive refused.
int ejectAudioCD();

// Makes the track file at path ready to be read: a generated track is extracted on its
// first use. True for any other path (nothing to do) and for a ready track; false when
// the extraction failed (the disc went, a read error, a full disk).
bool PrepareAudioCDTrack(const QString& path);
