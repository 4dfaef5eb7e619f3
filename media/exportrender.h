#pragma once
// The export renderer: writes the open song, all its loops back to back, or one loop
// as a 16-bit WAV, each stretch at its own pitch and tempo, through the vocal
// reduction and the equaliser, at the playback volume.
//
// The source is read through a float decoding stream wrapped in a tempo stream that
// carries the effects and changes nothing else. Sections without a change are copied;
// the others go through the offline stretcher, which reads exactly the section, is
// flushed, and yields exactly the section's output length, so sections join without
// losing or repeating audio.
//
// Units: times in seconds (double); frames per channel and samples (frames x
// channels, interleaved) 64-bit; pitch in hundredths of a semitone (0 unchanged);
// tempo in hundredths of a percent (10000 normal speed).
// Threads: everything runs on the calling thread (the GUI thread in the program);
// the progress callback runs there after every block written. No Widgets.

#include "platform/audiolib.h"
#include "platform/dirac.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

// Section codes.
enum : int { ExportEntireSong = -1, ExportAllLoops = -2 };

// One complete loop as the waveform view holds it.
struct ExportLoopValues {
    double dStart = 0.0;
    double dEnd = 0.0;
    int nPitch = 0;
    int nTempo = 10000;
};

// One stretch rendered at one pitch and tempo.
struct ExportSection {
    static constexpr long long kToStreamEnd = std::numeric_limits<long long>::max();
    int nNumber = -1;         // 1-based loop number in export order; -1 outside loops
    double dSeekSeconds = -1; // seek there first; below 0: go on where the stream stands
    long long llEndFrame = 0; // exclusive; kToStreamEnd runs to the end of the stream
    int nPitch = 0;
    int nTempo = 10000;
};

// B(t): the frame nearest to t seconds at rate Hz (integer part of rate x t + 0.5).
long long ExportFrameBoundary(double seconds, double rate);

// Cuts the timeline into sections for a section code. loops: the complete loops in
// the view's index order. Entire song: the stretches between loops at the master
// values and each loop at its own, in time order, joined without a gap, the last
// stretch running to the end of the stream. All loops: each loop in time order from a
// seek to its start. One loop (index nLoop): that loop alone (nothing for an index
// without a loop). Prints the planner's diagnostic lines to standard output.
std::vector<ExportSection> PlanExportSections(int nLoop, const std::vector<ExportLoopValues>& loops,
                                              int nMasterPitch, int nMasterTempo, double rate,
                                              double dSongSeconds);

// Expected interleaved output samples of an export (the progress total): per stretch
// of d seconds at tempo p, trunc(d x rate x channels), times 10000 / p when p is not
// 10000; the outside part of the entire song is the song's length minus the loops'.
long long ExportSampleTotal(int nLoop, const std::vector<ExportLoopValues>& loops, int nMasterTempo,
                            double dSongSeconds, int rate, int channels);

// "Export... %.1f %%" for done of total; 0.0 when total is not positive.
QString ExportProgressText(long long done, long long total);

// What an export renders with, captured when it starts.
struct ExportRenderSettings {
    std::vector<ExportLoopValues> loops; // complete loops, view index order
    int nMasterPitch = 0;
    int nMasterTempo = 10000;
    float fVolume = 1.0f;                   // gain of the 16-bit conversion, 0..1
    int nVocalLevel = 0;                    // 0..255; 0 off; used only with two channels
    long nLambda = kDiracLambdaPerformance; // stretcher mode (platform/dirac.h)
    long nQuality = kDiracQualityBest;
    // Adds the equaliser's effects to the export stream (priority 0); may be empty.
    std::function<void(HSTREAM)> fnApplyEqualiser;
};

class CExportRenderer {
public:
    // Interleaved samples written by the last block; called after every block.
    using ProgressFn = std::function<void(long long samples)>;

    CExportRenderer(ExportRenderSettings settings, ProgressFn progress);
    ~CExportRenderer();
    CExportRenderer(const CExportRenderer&) = delete;
    CExportRenderer& operator=(const CExportRenderer&) = delete;

    // Renders section code nLoop of the WAV pcSourcePath into pcDestPath (both UTF-8).
    // 1 when the file was written; 0 after a failure, ErrorText() then holding the
    // message for the user and pcDestPath as it was before (an old file there stays).
    int SaveAudioDataWAVAll(const char* pcSourcePath, const char* pcDestPath, int nLoop);
    QString ErrorText() const { return m_csError; }

    // The expected interleaved sample count of SaveAudioDataWAVAll(nLoop) over a song of
    // dSongSeconds at rate and channels.
    long long CalculateExportSampleCount(int nLoop, double dSongSeconds, int rate,
                                         int channels) const;

private:
    struct Session;
    // Each appends its section to the session's file; false abandons the export.
    bool SaveAudioDataWAVSectionNormal(Session& s, const ExportSection& section);
    bool SaveAudioDataWAVSectionDirac(Session& s, const ExportSection& section);
    bool WriteBlock(Session& s, const int16_t* samples, long long count);
    bool Fail(const QString& text);

    ExportRenderSettings m_settings;
    ProgressFn m_fnProgress;
    QString m_csError;
    int m_nCapturedVocalLevel = 0; // the vocal-reduction DSP's user data
};

// The vocal-reduction mix of the export with its level in user data (const int*, 0..255),
// so the whole file gets the level in force when the export started. Interleaved float
// stereo; a trailing partial frame is untouched.
void ExportVocalReduCallbackFloat(HDSP handle, DWORD channel, void* buffer, DWORD length,
                                  void* user);
