#pragma once
// File statistics, the waveform peak scan and the export's read callback, all read
// through the audio library.
//
// Peak arrays: per channel an array of 16-bit (maximum, minimum) pairs, one pair per
// millisecond of audio in order; value / 32768 is the sample value; the count is the
// number of values per array (two per millisecond). Allocated with the C allocator by
// the scan and owned by the caller from then on, who releases them with free().

#include "platform/audiolib.h"

#include <atomic>
#include <functional>
#include <memory>

// Reads a file's channel information, length and bit rate.
// path: NUL-terminated UTF-8. kbps (whole file's bits per millisecond, headers
// included, rounded; 0 for a file without audio) and seconds are optional; error is
// required: 0, or the library's error code on failure (41 unsupported format).
// Returns a record owned here that every call overwrites (copy what you need), or null
// on failure, leaving kbps and seconds untouched. GUI thread.
BASS_CHANNELINFO* GetAudioFileStats(const char* path, int* kbps, double* seconds, int* error);

// The peak windows of interleaved float audio handed over in blocks of one second (the
// song's last block may be shorter): the one computation behind every whole scan, so
// a scan of the same samples in the same blocks gives the same arrays wherever they
// come from. One thread at a time.
class PeakScanner {
public:
    PeakScanner(int channels, int sampleRate);
    ~PeakScanner();
    PeakScanner(const PeakScanner&) = delete;
    PeakScanner& operator=(const PeakScanner&) = delete;

    // False when channels is not 1 or 2 or sampleRate is not positive; such a scanner
    // takes nothing.
    bool valid() const;
    // Samples in a full block: channels * sampleRate.
    int blockSamples() const { return m_nChannels * m_nSampleRate; }
    // Sizes the arrays for frames frames (0: unknown); false when memory runs out.
    bool reserve(long long frames);
    // Adds the windows of one block of samples interleaved samples. False once the scan
    // has stopped (memory ran out, or the arrays are full): what was added stays.
    bool addBlock(const float* block, int samples);
    // Windows added so far (two values each per array).
    long long windows() const { return m_llWindows; }
    // Hands the arrays over, as GetAudioPeakData does; the scanner holds nothing after.
    void release(short** left, short** right, int* count);

private:
    class Arrays;
    int m_nChannels;
    int m_nSampleRate;
    double m_step; // interleaved samples per millisecond
    int m_nWin;    // whole samples a window covers
    long long m_llWindows = 0;
    bool m_bStopped = false;
    std::unique_ptr<Arrays> m_peaks;
};

// Scans a float decoding stream from its start into peak arrays of its first (left)
// and, with two channels, second (right) channel; *count receives the values per
// array. A mono scan leaves *right as it was. Every second of audio scanned it hands
// progress (when given) the text "Scanning Peaks... m:ss"; what is done with it (a
// status line, how far the event loop may run meanwhile) is the caller's. Leaves the
// stream at its start. False, touching nothing, when channels is not 1 or 2 or
// sampleRate is not positive. The first argument is ignored. Runs on the caller's
// thread, as does progress. Stops with false, touching nothing, once *cancel
// (optional) is set.
bool GetAudioPeakData(int, unsigned int stream, int channels, int sampleRate, short** left,
                      short** right, int* count,
                      const std::function<void(const char*)>& progress = {},
                      const std::atomic<bool>* cancel = nullptr);

// The number of peak windows (one per millisecond; two values each) the scan above
// makes of a stream of frames frames.
long long PeakWindowCount(long long frames, int channels, int sampleRate);

// Peak windows firstWindow .. endWindow - 1 of a float decoding stream, computed as the
// whole scan computes them, written to left and (two channels) right from index 0, two
// values per window. Reads only the seconds that hold them; shows no status. Returns
// the windows written (fewer when the stream ends first), -1 for bad arguments. Leaves
// the stream at its start. GUI thread.
long long GetAudioPeakWindows(unsigned int stream, int channels, int sampleRate,
                              long long firstWindow, long long endWindow, short* left,
                              short* right);

// The largest of samples[0], samples[stride], ... below count, and -1.0.
float GetPositivePeak(const float* samples, int count, int stride);
// The smallest of them, and 1.0.
float GetNegativePeak(const float* samples, int count, int stride);

// The export's read context, made and owned by the export renderer and handed to the
// stretcher as the user data of BASSReadDataForExport.
struct DiracExportInfo {
    HSTREAM hsStream;               // the float decoding stream the section reads
    float* pfReadBuf;               // interleaved, pChannelInfo->freq frames (one second)
    BASS_CHANNELINFO* pChannelInfo; // of hsStream: chans and freq are read
};

// The stretcher's read callback for exports: fills data[0] (and data[1] with two
// channels) with up to numFrames frames from the context's stream, zero-filling what
// the stream did not deliver. Returns the bytes the library delivered (float bytes,
// interleaved), 0 without buffers, -1 at the end of the stream. Runs on the export
// renderer's thread.
long BASSReadDataForExport(float** data, long numFrames, void* userData);
