// Stretcher benchmarks:
//  1. CPU time per second of played audio through the playback layer, both modes, at
//     tempo 100 %, 50 % and 25 % (goals: performance < 3 %, transcribe < 10 % of a core).
//     Also shifted five semitones up and down at 100 % and 50 %.
//  2. Shifted steady tones (a sparse chord, the A major chord below, single notes with
//     harmonics, a triad of sines) five semitones up and down at 100 % and 50 %: the
//     partials against everything else in the middle half of the output, in dB.
//  3. The layer against Rubber Band's command-line tool in real-time mode with the same
//     options, file to file, on a sustained chord and a click track at tempo 50 %, 25 %
//     and pitch +5: CPU of both, their ratio (goal <= 1.2) and what a listener would
//     notice (chord purity, click timing and sharpness, output length).
// Usage: bench_stretcher [seconds of input, default 20] [runs, default 3]
// Each CPU figure is the least of the runs, which shrugs off other load on the machine.
#include "audiotestutil.h"
#include "platform/dirac.h"

#include <fcntl.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kRate = 44100;
constexpr int kBlock = 16384;
const double kChord[] = {220.0, 277.18, 329.63, 440.0}; // A major, sustained

double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

struct Signal {
    std::vector<float> left, right;
    long frames() const { return static_cast<long>(left.size()); }
};

Signal Chord(double seconds) {
    Signal s;
    const long n = static_cast<long>(seconds * kRate);
    s.left.resize(n);
    s.right.resize(n);
    for (long i = 0; i < n; ++i) {
        double l = 0, r = 0;
        for (int k = 0; k < 4; ++k) {
            const double ph = 2 * M_PI * kChord[k] * i / kRate;
            l += 0.12 * std::sin(ph + k);
            r += 0.12 * std::sin(ph + 2 * k);
        }
        s.left[i] = static_cast<float>(l);
        s.right[i] = static_cast<float>(r);
    }
    return s;
}

// A click every 250 ms: a 1 ms decaying 3 kHz burst.
Signal Clicks(double seconds) {
    Signal s;
    const long n = static_cast<long>(seconds * kRate);
    s.left.assign(n, 0.0f);
    for (long at = kRate / 8; at < n; at += kRate / 4)
        for (int i = 0; i < 44 && at + i < n; ++i)
            s.left[at + i] = static_cast<float>(0.7 * std::exp(-i / 10.0) *
                                                std::sin(2 * M_PI * 3000 * i / kRate));
    s.right = s.left;
    return s;
}

// A busier mixture for the CPU figures: the chord with clicks over it.
Signal Music(double seconds) {
    Signal a = Chord(seconds), b = Clicks(seconds);
    for (long i = 0; i < a.frames(); ++i) {
        a.left[i] += b.left[i] * 0.5f;
        a.right[i] += b.right[i] * 0.5f;
    }
    return a;
}

// Steady partials, the same on both channels, as a 16-bit file holds them: the
// stretcher handles perfectly clean floating-point tones much worse (a floor of rounding
// noise is what real recordings always have).
struct Tones {
    const char* name;
    std::vector<double> freqs;
    std::vector<double> amps;
};

Signal Steady(const Tones& t, double seconds) {
    Signal s;
    const long n = static_cast<long>(seconds * kRate);
    s.left.assign(n, 0.0f);
    for (size_t k = 0; k < t.freqs.size(); ++k)
        for (long i = 0; i < n; ++i)
            s.left[i] +=
                static_cast<float>(t.amps[k] * std::sin(2 * M_PI * t.freqs[k] * i / kRate));
    for (float& v : s.left)
        v = std::round(v * 32767.0f) / 32767.0f;
    s.right = s.left;
    return s;
}

// A note with eight harmonics falling as 1/h.
Tones Note(const char* name, double f0) {
    Tones t{name, {}, {}};
    for (int h = 1; h <= 8; ++h) {
        t.freqs.push_back(f0 * h);
        t.amps.push_back(0.25 / h);
    }
    return t;
}

// The middle half of the output as the partials-to-rest measure sees it: the largest
// power-of-two length in it, Hann window, 6 Hz bands.
double MiddleCleanDb(const Signal& s, const std::vector<double>& freqs, double pitch) {
    const long mid = s.frames() / 2;
    long n = 1;
    while (n * 2 <= mid)
        n *= 2;
    std::vector<double> shifted;
    for (double f : freqs)
        shifted.push_back(f * pitch);
    return testaudio::PartialsCleanDb(s.left, s.frames() / 4, n, kRate, shifted,
                                      testaudio::SpectrumWindow::Hann);
}

struct Reader {
    const Signal* s;
    long pos = 0;
};

long Read(float** data, long frames, void* user) {
    auto* r = static_cast<Reader*>(user);
    const long left = r->s->frames() - r->pos;
    if (left <= 0)
        return -1;
    const long n = std::min(frames, left);
    std::memcpy(data[0], r->s->left.data() + r->pos, n * sizeof(float));
    std::memcpy(data[1], r->s->right.data() + r->pos, n * sizeof(float));
    r->pos += n;
    return n * 2 * 4;
}

// Runs a whole signal through the playback layer; returns the output (stereo).
Signal StretchWithLayer(const Signal& in, long lambda, double pitch, double time, double* cpu) {
    Reader reader{&in};
    std::vector<float> l(kBlock), r(kBlock);
    float* out[2] = {l.data(), r.data()};
    Signal result;
    const double t0 = CpuSeconds();
    const size_t expect = static_cast<size_t>(in.frames() * time) + kBlock;
    result.left.reserve(expect);
    result.right.reserve(expect);
    void* d = DiracCreate(lambda, 303, 2, kRate, Read, &reader);
    DiracSetProperty(kDiracPropertyPitchFactor, pitch, d);
    DiracSetProperty(kDiracPropertyTimeFactor, time, d);
    for (;;) {
        const long n = DiracProcess(out, kBlock, d);
        if (n <= 0)
            break;
        result.left.insert(result.left.end(), l.begin(), l.begin() + n);
        result.right.insert(result.right.end(), r.begin(), r.begin() + n);
    }
    DiracDestroy(d);
    *cpu = CpuSeconds() - t0;
    return result;
}

bool WriteWav(const std::string& path, const Signal& s) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f)
        return false;
    std::vector<float> inter(2 * kBlock);
    for (size_t at = 0; at < s.left.size(); at += kBlock) {
        const size_t n = std::min<size_t>(kBlock, s.left.size() - at);
        for (size_t i = 0; i < n; ++i) {
            inter[2 * i] = s.left[at + i];
            inter[2 * i + 1] = s.right[at + i];
        }
        sf_writef_float(f, inter.data(), static_cast<sf_count_t>(n));
    }
    return sf_close(f) == 0;
}

bool ReadWav(const std::string& path, Signal* s) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f || info.channels != 2)
        return false;
    std::vector<float> inter(static_cast<size_t>(info.frames) * 2);
    sf_readf_float(f, inter.data(), info.frames);
    sf_close(f);
    s->left.resize(info.frames);
    s->right.resize(info.frames);
    for (sf_count_t i = 0; i < info.frames; ++i) {
        s->left[i] = inter[2 * i];
        s->right[i] = inter[2 * i + 1];
    }
    return true;
}

// Runs a program without a shell; returns its CPU seconds (user + system), -1 on failure.
double RunMeasured(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (rc != 0)
        return -1;
    int status = 0;
    rusage ru{};
    if (wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec +
           ru.ru_stime.tv_usec / 1e6;
}

// The layer doing what the tool does: read the file, stretch, write the file.
double LayerFileToFile(const std::string& in, const std::string& out, long lambda, double pitch,
                       double time) {
    const double t0 = CpuSeconds();
    Signal s;
    if (!ReadWav(in, &s))
        return -1;
    double cpu = 0;
    Signal r = StretchWithLayer(s, lambda, pitch, time, &cpu);
    WriteWav(out, r);
    return CpuSeconds() - t0;
}

// Amplitude of frequency f in x[begin, begin + n) (Hann-windowed single DFT bin).
double Amplitude(const std::vector<float>& x, long begin, long n, double f) {
    double re = 0, im = 0, wsum = 0;
    for (long i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * M_PI * i / (n - 1));
        const double ph = 2 * M_PI * f * i / kRate;
        re += w * x[begin + i] * std::cos(ph);
        im += w * x[begin + i] * std::sin(ph);
        wsum += w;
    }
    return 2 * std::sqrt(re * re + im * im) / wsum;
}

// Share of the energy of the middle of the output that lies in the chord's notes
// (shifted by the pitch factor): 1.0 is a perfectly clean chord.
double ChordPurity(const Signal& s, double pitch) {
    const long n = kRate * 2;
    const long begin = std::max(0L, s.frames() / 2 - n / 2);
    if (begin + n > s.frames())
        return 0;
    double tonal = 0, total = 0;
    for (int k = 0; k < 4; ++k) {
        const double a = Amplitude(s.left, begin, n, kChord[k] * pitch);
        tonal += a * a / 2;
    }
    for (long i = begin; i < begin + n; ++i)
        total += double(s.left[i]) * s.left[i];
    total /= n;
    return total > 0 ? tonal / total : 0;
}

struct ClickScore {
    double offsetMs = 0;  // median timing offset of the clicks
    double jitterMs = 0;  // mean deviation from that offset
    double sharpness = 0; // energy within 5 ms of each click / energy within 60 ms
};

ClickScore ScoreClicks(const Signal& s, double time, long inputFrames) {
    std::vector<double> offsets;
    double near = 0, wide = 0;
    for (long at = kRate / 8; at < inputFrames - kRate / 8; at += kRate / 4) {
        const long expect = static_cast<long>(at * time);
        const long w = kRate * 60 / 1000;
        long peak = -1;
        double best = 0;
        for (long i = std::max(0L, expect - w); i < std::min(s.frames(), expect + w); ++i)
            if (std::fabs(s.left[i]) > best) {
                best = std::fabs(s.left[i]);
                peak = i;
            }
        if (peak < 0)
            continue;
        offsets.push_back((peak - expect) * 1000.0 / kRate);
        const long n5 = kRate * 5 / 1000;
        for (long i = std::max(0L, peak - w); i < std::min(s.frames(), peak + w); ++i) {
            const double e = double(s.left[i]) * s.left[i];
            wide += e;
            if (std::labs(i - peak) <= n5)
                near += e;
        }
    }
    ClickScore c;
    if (offsets.empty())
        return c;
    std::vector<double> sorted = offsets;
    std::sort(sorted.begin(), sorted.end());
    c.offsetMs = sorted[sorted.size() / 2];
    for (double o : offsets)
        c.jitterMs += std::fabs(o - c.offsetMs);
    c.jitterMs /= offsets.size();
    c.sharpness = wide > 0 ? near / wide : 0;
    return c;
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
    const int runs = std::max(1, argc > 2 ? std::atoi(argv[2]) : 3);
    const char* tmp = std::getenv("TMPDIR");
    const std::string dir =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/quavoro-bench-" + std::to_string(getpid());
    if (mkdir(dir.c_str(), 0700) != 0) {
        std::perror("mkdir");
        return 1;
    }

    std::printf("== Stretcher CPU per second of played audio (stereo 44.1 kHz, %.0f s input)\n",
                seconds);
    std::printf("%-12s %6s %6s %12s %14s %6s\n", "mode", "tempo", "shift", "cpu s", "% of a core",
                "goal");
    const Signal music = Music(seconds);
    const struct {
        int tempo;
        int semitones;
    } settings[] = {{100, 0}, {50, 0}, {25, 0}, {100, 5}, {50, 5}, {100, -5}, {50, -5}};
    for (long lambda : {200L, 206L}) {
        for (const auto& set : settings) {
            const double time = 100.0 / set.tempo;
            double cpu = 1e9;
            Signal out;
            for (int run = 0; run < runs; ++run) {
                double c = 0;
                out =
                    StretchWithLayer(music, lambda, std::pow(2.0, set.semitones / 12.0), time, &c);
                cpu = std::min(cpu, c);
            }
            const double played = out.frames() / double(kRate);
            const double pct = 100.0 * cpu / played;
            const double goal = lambda == 200 ? 3.0 : 10.0;
            std::printf("%-12s %5d%% %+3d st %12.3f %13.2f%% %5.0f%% %s\n",
                        lambda == 200 ? "performance" : "transcribe", set.tempo, set.semitones, cpu,
                        pct, goal, pct < goal ? "ok" : "OVER");
        }
    }

    // Shifted steady tones: what a listener hears as a clean or a rough transposition.
    std::printf("\n== Shifted steady tones: partials against the rest (dB, higher is cleaner)\n");
    std::printf("%-22s %-12s %8s %8s %8s %8s\n", "tones", "mode", "+5 100%", "+5 50%", "-5 100%",
                "-5 50%");
    {
        const std::vector<Tones> tones = {
            {"sparse chord", {220.0, 330.0, 440.0, 554.37}, {0.2, 0.2, 0.2, 0.2}},
            {"A major chord",
             {kChord[0], kChord[1], kChord[2], kChord[3]},
             {0.12, 0.12, 0.12, 0.12}},
            Note("note 110 Hz", 110.0),
            Note("note 262 Hz", 261.63),
            Note("note 440 Hz", 440.0),
            {"C major triad, sines", {261.63, 329.63, 392.0}, {0.2, 0.2, 0.2}},
        };
        for (const Tones& t : tones) {
            const Signal in = Steady(t, 6.0);
            for (long lambda : {200L, 206L}) {
                std::printf("%-22s %-12s", t.name, lambda == 200 ? "performance" : "transcribe");
                for (int semitones : {5, -5}) {
                    for (int tempo : {100, 50}) {
                        const double pitch = std::pow(2.0, semitones / 12.0);
                        double cpu = 0;
                        const Signal out = StretchWithLayer(in, lambda, pitch, 100.0 / tempo, &cpu);
                        std::printf(" %8.1f", MiddleCleanDb(out, t.freqs, pitch));
                    }
                }
                std::printf("\n");
            }
        }
    }

    std::printf("\n== Layer against the rubberband tool (real-time mode, R3, same window)\n");
    std::printf("%-6s %-11s %-9s %9s %9s %6s  %s\n", "input", "mode", "change", "layer s", "tool s",
                "ratio", "listener measures (layer | tool)");
    struct Change {
        const char* name;
        double pitchSemitones;
        double time;
    };
    const Change changes[] = {{"tempo50", 0, 2.0}, {"tempo25", 0, 4.0}, {"pitch+5", 5, 1.0}};
    const Signal chord = Chord(seconds), clicks = Clicks(seconds);
    bool toolMissing = false;
    for (int which = 0; which < 2; ++which) {
        const Signal& in = which == 0 ? chord : clicks;
        const std::string inPath = dir + (which == 0 ? "/chord.wav" : "/clicks.wav");
        WriteWav(inPath, in);
        for (long lambda : {200L, 206L}) {
            for (const Change& c : changes) {
                const double pitch = std::pow(2.0, c.pitchSemitones / 12.0);
                const std::string outLayer = dir + "/layer.wav", outTool = dir + "/tool.wav";
                double layerCpu = 1e9, toolCpu = 1e9;
                std::vector<std::string> args = {"rubberband",
                                                 "-3",
                                                 "-R",
                                                 "-q",
                                                 "--ignore-clipping",
                                                 "-t",
                                                 std::to_string(c.time),
                                                 "-p",
                                                 std::to_string(c.pitchSemitones)};
                if (lambda == 200)
                    args.push_back("--window-short");
                // Transcribe mode shifts up as the tool's high-quality shift does.
                if (lambda == 206 && c.pitchSemitones > 0)
                    args.push_back("--pitch-hq");
                args.push_back(inPath);
                args.push_back(outTool);
                // Interleaved, so that a passing load touches both alike.
                for (int run = 0; run < runs; ++run) {
                    layerCpu = std::min(layerCpu,
                                        LayerFileToFile(inPath, outLayer, lambda, pitch, c.time));
                    const double t = RunMeasured(args);
                    toolCpu = t < 0 ? -1 : std::min(toolCpu, t);
                }
                Signal a, b;
                ReadWav(outLayer, &a);
                const bool haveTool = toolCpu >= 0 && ReadWav(outTool, &b);
                toolMissing |= !haveTool;
                char measures[256];
                if (which == 0) {
                    std::snprintf(measures, sizeof measures,
                                  "purity %.4f | %.4f; length %.3f | %.3f s", ChordPurity(a, pitch),
                                  haveTool ? ChordPurity(b, pitch) : 0.0,
                                  a.frames() / double(kRate), b.frames() / double(kRate));
                } else {
                    ClickScore ca = ScoreClicks(a, c.time, in.frames());
                    ClickScore cb = haveTool ? ScoreClicks(b, c.time, in.frames()) : ClickScore{};
                    std::snprintf(measures, sizeof measures,
                                  "offset %.1f | %.1f ms; jitter %.2f | %.2f ms; sharpness %.3f | "
                                  "%.3f",
                                  ca.offsetMs, cb.offsetMs, ca.jitterMs, cb.jitterMs, ca.sharpness,
                                  cb.sharpness);
                }
                std::printf("%-6s %-11s %-9s %9.3f %9.3f %6.2f  %s\n",
                            which == 0 ? "chord" : "clicks",
                            lambda == 200 ? "performance" : "transcribe", c.name, layerCpu, toolCpu,
                            toolCpu > 0 ? layerCpu / toolCpu : 0.0, measures);
                std::remove(outLayer.c_str());
                std::remove(outTool.c_str());
            }
        }
        std::remove(inPath.c_str());
    }
    rmdir(dir.c_str());
    if (toolMissing)
        std::printf("(the rubberband tool was not found or failed: install rubberband-cli)\n");
    std::printf(
        "ratio = layer CPU / tool CPU, goal <= 1.20; purity: share of energy in the chord's "
        "notes; sharpness: click energy within 5 ms of its peak\n");
    return 0;
}
