#pragma once
// Export formats: the save dialog's filter list, the extension rule, what each format
// asks of the bitrate dialog and the converter, and the temporary WAV of a converted
// export. Pure logic, any thread.

#include <QString>

// One row of the AAC bitrate list: encoder arguments (not passed on) and nominal kbps.
struct BitrateTableRow {
    const char* pcEncoderArgs;
    int nKbps;
};
extern const BitrateTableRow g_fcmdsTmp[7];
// The MP3 list, highest first, in kbps.
extern const int g_nMP3Bitrates[14];

// Bitrate dialog list kinds.
enum { BitrateListAAC = 2, BitrateListMP3 = 3 };

// "WAV (*.wav);;MP3 (*.mp3);;AAC (*.aac);;MP4 (*.mp4);;M4A (*.m4a);;AIF (*.aif);;WMA (*.wma);;"
QString exportFilterString();

// name with "." and the filter's first three characters in lower case appended, unless
// the name already ends with exactly that (case-sensitive).
QString fixExtension(const QString& csName, const QString& csFilter);

// What an export into dest (typed by its last three characters) needs.
struct ExportFormatRule {
    bool bDirectWav = false; // "wav": the renderer writes dest itself
    int nListType = 0;       // bitrate dialog list kind, 0 when no question is asked
    int nFixedKbps = 0;      // rate used without asking ("aif": 1411), else 0
};
ExportFormatRule ExportRuleForDestination(const QString& dest);

// The converter's output options for a rate: "-ab <kbps>k".
QString ExportConverterOptions(int kbps);

// Creates, exclusively and empty, the temporary WAV that a converted export renders
// into: hidden beside dest, as the converter's own output is (".song.mp3.part-a1B2c3.wav"
// for "song.mp3"), so an export killed before it is removed leaves nothing the user sees
// among the files. Never touches an existing file. Empty text when no file could be
// created.
QString CreateExportTemporaryWav(const QString& dest);
