#pragma once
// Audio-CD volumes: every audio disc in a drive, every CD image named in the settings
// ("Quavoro 3/CDImages") or in QUAVORO_CD_IMAGES, and every folder named in
// QUAVORO_CD_FOLDERS is one volume: a folder of track files "N Title.aiff".
//
// Discs and images are presented as folders made in the run's own folder in the Temp
// data folder (media/cdrunfolder.h). Their track files exist from the listing on, empty;
// a track's audio is read only when a reader asks for it (StartAudioCDTrack,
// OpenAudioCDTrackReader), in the background, so listing a long disc costs nothing and
// the window never waits for a drive. The folders are removed at eject and at exit, and
// those of runs that ended otherwise at the next start.
//
// CUE sheets are read by our own reader (media/cuesheet.h): their tracks are read where
// the sheet's FILE lines put them, relative to the sheet's folder (never outside it) or
// at an absolute path the sheet names; a name not found as written is found in another
// letter case, and a Windows path by its last part beside the sheet. NRG images are read
// where their own track table (media/nrgimage.h) puts each track, with their CD-TEXT;
// TOC images where their own lines put each track (media/tocimage.h), raw files
// big-endian unless SWAP, sound files (WAV...) decoded by the audio library, with the
// CD-TEXT of their CD_TEXT blocks. Only regular files are read. Drives, and only drives,
// are read through libcdio, their CD-TEXT too.
//
// GUI thread only. Lists (colon-separated) are read at every call, so a disc inserted or
// removed between two calls is seen by the next one.

#include "media/cdtrackread.h"

#include <QString>
#include <QStringList>

#include <memory>

// True exactly when at least one audio-CD volume is there.
bool isAudioCDAvailable();

// Root folders of all volumes in a stable order: drives, images, folders, each in the
// order found or listed. Empty when there is none.
QStringList getAudioCDFSVolumeList();

// The name a volume is shown under: its CD-TEXT album title, else its image's file name
// (a drive's device, a folder's path); names that two volumes share get the image's file
// name or the device added. root itself for a root the last listing did not hold.
QString getAudioCDVolumeName(const QString& root);

// For every configured image that the last listing could not open, "<image>: <why>", in
// the listing's order; each is also logged once. Empty when every image opened.
QStringList getAudioCDImageProblems();

// Ejects the first volume: a drive's disc is ejected, an image or folder is dropped
// from the list for the rest of the run. 0 when done, 1 when there is no volume, any
// other value when the drive refused.
int ejectAudioCD();

// Makes the track file at path ready to be read, in the background: a generated track is
// extracted on its first use. Returns the job: already finished and succeeded for any
// other path (nothing to do) and for a track extracted before; finished and failed, with
// the reason, for a track that cannot be read. Watch it from any thread; dropping it does
// not stop it (Cancel does).
std::shared_ptr<CdTrackJob> StartAudioCDTrack(const QString& path);

// A reader of the generated track at path, straight from its disc or image (to play it
// while it is read); what keeps it from reading comes with its reads (Problem()).
// nullptr for a path that names no generated track.
std::unique_ptr<CdTrackReader> OpenAudioCDTrackReader(const QString& path);

// At start-up: removes the audio-CD folders that runs which have ended (killed, crashed)
// left in the Temp folder; those of runs that go on stay. Returns how many it removed.
int RemoveAudioCDFoldersOfEndedRuns();
