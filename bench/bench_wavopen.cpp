// A long WAV opened in the real program as the user waits for it: from the answer to the
// open dialog (Return on the chosen file) until the main window on the X server shows
// the song's whole waveform, beside `sox FILE -n stat` of the same file (the anchor), in
// interleaved pairs, cold (page cache dropped before each run of either) and warm.
// Goal: the open <= 1.5x the anchor (medians), cold and warm.
//
// The program is the built bundle's, under an Xvfb of the benchmark's own with the
// "no sound" device and a private HOME; it is driven only as a user would, through key
// presses (XTest): Ctrl+O, the file's name in the first dialog, Return. Later dialogs
// start on the file chosen last, so Return answers them. Before each timed open the view
// is zoomed in (Up), so the picture on the screen differs from the drawn song until the
// open has drawn it. "Drawn" is the first screen grab of the main window that equals the
// window as it stood after the first, untimed open had settled.
//
// Cold runs drop the page cache (/proc/sys/vm/drop_caches, as root); where that is not
// permitted, the song's own pages are dropped instead (said in the output). Warm runs
// read the whole song just before each run of either, as something else on the machine
// may have dropped the cache meanwhile. Dirty pages are written out before every run.
// Usage: bench_wavopen [minutes, default 60] [pairs, default 5]
// QUAVORO_BENCH_PROGRAM names another build of the program to time instead of this one's;
// QUAVORO_BENCH_LOG names a file for the program's output; QUAVORO_BENCH_SHOTS names a
// folder for screen pictures (PPM) of whatever goes wrong.
#include "benchprocess.h"
#include "benchutil.h"
#include "benchwav.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) would clash with the toolkit's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>

namespace {

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1200;

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

// The X side: windows of the program found by its process id, key presses through the
// XTest extension (loaded at run time: only its library is installed), screen grabs
// through shared memory.
class Screen {
public:
    ~Screen() { close(); }

    void close() {
        releaseImage();
        if (m_display)
            XCloseDisplay(m_display);
        m_display = nullptr;
    }

    bool open(const std::string& name) {
        m_display = XOpenDisplay(name.c_str());
        if (!m_display)
            return false;
        m_root = DefaultRootWindow(m_display);
        void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
        m_fakeKey = xtst ? reinterpret_cast<FakeKey>(dlsym(xtst, "XTestFakeKeyEvent")) : nullptr;
        m_pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
        m_nameAtom = XInternAtom(m_display, "_NET_WM_NAME", False);
        m_utf8Atom = XInternAtom(m_display, "UTF8_STRING", False);
        return m_fakeKey && XShmQueryExtension(m_display);
    }

    // The viewable top-level windows of process pid, with their titles.
    std::vector<std::pair<Window, std::string>> windows(pid_t pid) {
        std::vector<std::pair<Window, std::string>> found;
        Window rootBack, parent, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_display, m_root, &rootBack, &parent, &children, &count))
            return found;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(m_display, children[i], &a) || a.map_state != IsViewable)
                continue;
            if (cardinal(children[i], m_pidAtom) != long(pid))
                continue;
            found.emplace_back(children[i], title(children[i]));
        }
        if (children)
            XFree(children);
        return found;
    }

    Window windowTitled(pid_t pid, const std::string& wanted) {
        for (const auto& [w, t] : windows(pid))
            if (t == wanted)
                return w;
        return 0;
    }

    // The largest viewable window of pid: the main window.
    Window mainWindow(pid_t pid) {
        Window best = 0;
        long bestArea = 0;
        for (const auto& [w, t] : windows(pid)) {
            const Rect r = rect(w);
            if (long(r.width) * r.height > bestArea) {
                bestArea = long(r.width) * r.height;
                best = w;
            }
        }
        return best;
    }

    // The window's place on the screen, clipped to it.
    Rect rect(Window w) {
        XWindowAttributes a;
        Rect r;
        if (!XGetWindowAttributes(m_display, w, &a))
            return r;
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(m_display, w, m_root, 0, 0, &x, &y, &child);
        r.x = std::max(0, x);
        r.y = std::max(0, y);
        r.width = std::min(x + a.width, kScreenWidth) - r.x;
        r.height = std::min(y + a.height, kScreenHeight) - r.y;
        return r;
    }

    // Gives the window the keyboard, as a window manager does with a window the user
    // turns to (there is none here).
    void giveFocus(Window w) {
        XSetInputFocus(m_display, w, RevertToParent, CurrentTime);
        XFlush(m_display);
    }

    Window focus() {
        Window w = 0;
        int revert = 0;
        XGetInputFocus(m_display, &w, &revert);
        return w;
    }

    void pointerTo(int x, int y) {
        XWarpPointer(m_display, 0, m_root, 0, 0, 0, 0, x, y);
        XFlush(m_display);
    }

    // Presses and releases the key of sym, with Control and Shift held as asked.
    void key(KeySym sym, bool control = false, bool shift = false) {
        const KeyCode code = XKeysymToKeycode(m_display, sym);
        const KeyCode ctrl = XKeysymToKeycode(m_display, XK_Control_L);
        const KeyCode shf = XKeysymToKeycode(m_display, XK_Shift_L);
        if (control)
            m_fakeKey(m_display, ctrl, True, 0);
        if (shift)
            m_fakeKey(m_display, shf, True, 0);
        m_fakeKey(m_display, code, True, 0);
        m_fakeKey(m_display, code, False, 0);
        if (shift)
            m_fakeKey(m_display, shf, False, 0);
        if (control)
            m_fakeKey(m_display, ctrl, False, 0);
        XFlush(m_display);
    }

    // Types printable ASCII text.
    void type(const std::string& text) {
        for (char c : text) {
            const KeySym sym = KeySym(static_cast<unsigned char>(c));
            const KeyCode code = XKeysymToKeycode(m_display, sym);
            int perCode = 0;
            KeySym* syms = XGetKeyboardMapping(m_display, code, 1, &perCode);
            const bool shift = syms && perCode > 0 && syms[0] != sym;
            if (syms)
                XFree(syms);
            key(sym, false, shift);
        }
    }

    // The screen's pixels in r, as 32-bit words row by row.
    bool grab(const Rect& r, std::vector<uint32_t>* pixels) {
        if (!(r == m_imageRect) && !makeImage(r))
            return false;
        if (!XShmGetImage(m_display, m_root, m_image, r.x, r.y, AllPlanes))
            return false;
        pixels->resize(size_t(r.width) * r.height);
        for (int y = 0; y < r.height; ++y)
            std::memcpy(pixels->data() + size_t(y) * r.width,
                        m_image->data + size_t(y) * m_image->bytes_per_line, size_t(r.width) * 4);
        return true;
    }

    // The pixels as a PPM file, to see what the benchmark saw.
    static void save(const std::vector<uint32_t>& pixels, const Rect& r, const std::string& path) {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            return;
        std::fprintf(f, "P6\n%d %d\n255\n", r.width, r.height);
        for (uint32_t p : pixels) {
            const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                          static_cast<unsigned char>(p >> 8),
                                          static_cast<unsigned char>(p)};
            std::fwrite(rgb, 1, 3, f);
        }
        std::fclose(f);
    }

private:
    using FakeKey = int (*)(Display*, unsigned int, int, unsigned long);

    long cardinal(Window w, Atom property) {
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* data = nullptr;
        long value = -1;
        if (XGetWindowProperty(m_display, w, property, 0, 1, False, XA_CARDINAL, &type, &format,
                               &items, &after, &data) == Success &&
            data && items == 1 && format == 32)
            value = long(*reinterpret_cast<unsigned long*>(data));
        if (data)
            XFree(data);
        return value;
    }

    std::string title(Window w) {
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* data = nullptr;
        std::string text;
        if (XGetWindowProperty(m_display, w, m_nameAtom, 0, 1024, False, m_utf8Atom, &type, &format,
                               &items, &after, &data) == Success &&
            data && format == 8)
            text.assign(reinterpret_cast<char*>(data), items);
        if (data)
            XFree(data);
        return text;
    }

    bool makeImage(const Rect& r) {
        releaseImage();
        const int screen = DefaultScreen(m_display);
        m_image = XShmCreateImage(m_display, DefaultVisual(m_display, screen),
                                  unsigned(DefaultDepth(m_display, screen)), ZPixmap, nullptr,
                                  &m_shm, unsigned(r.width), unsigned(r.height));
        if (!m_image || m_image->bits_per_pixel != 32)
            return false;
        m_shm.shmid = shmget(IPC_PRIVATE, size_t(m_image->bytes_per_line) * m_image->height,
                             IPC_CREAT | 0600);
        if (m_shm.shmid < 0)
            return false;
        m_shm.shmaddr = m_image->data = static_cast<char*>(shmat(m_shm.shmid, nullptr, 0));
        m_shm.readOnly = False;
        if (!XShmAttach(m_display, &m_shm))
            return false;
        XSync(m_display, False);
        // Gone with the last detach, whatever ends the benchmark.
        shmctl(m_shm.shmid, IPC_RMID, nullptr);
        m_imageRect = r;
        return true;
    }

    void releaseImage() {
        if (!m_image)
            return;
        XShmDetach(m_display, &m_shm);
        XDestroyImage(m_image);
        shmdt(m_shm.shmaddr);
        m_image = nullptr;
        m_imageRect = Rect{};
    }

    Display* m_display = nullptr;
    Window m_root = 0;
    FakeKey m_fakeKey = nullptr;
    Atom m_pidAtom = 0, m_nameAtom = 0, m_utf8Atom = 0;
    XShmSegmentInfo m_shm{};
    XImage* m_image = nullptr;
    Rect m_imageRect;
};

const char kDialogTitle[] = "Select Source File...";

// Waits until test() holds, polling every pollMs; false after timeoutMs.
template <class Test> bool WaitFor(Test test, int timeoutMs, int pollMs = 10) {
    const long long end = MonotonicNs() + timeoutMs * 1000000LL;
    while (!test()) {
        if (MonotonicNs() > end)
            return false;
        usleep(useconds_t(pollMs) * 1000);
    }
    return true;
}

// Waits until the pixels in r stay the same for quietMs; the last grab in *pixels.
bool WaitSettled(Screen& screen, const Rect& r, int quietMs, int timeoutMs,
                 std::vector<uint32_t>* pixels) {
    std::vector<uint32_t> now;
    if (!screen.grab(r, pixels))
        return false;
    long long since = MonotonicNs();
    const long long end = since + timeoutMs * 1000000LL;
    while (MonotonicNs() < end) {
        usleep(20000);
        if (!screen.grab(r, &now))
            return false;
        if (now != *pixels) {
            pixels->swap(now);
            since = MonotonicNs();
        } else if (MonotonicNs() - since >= quietMs * 1000000LL) {
            return true;
        }
    }
    return false;
}

// CPU seconds the process has used, -1 when it is gone.
double ProcessCpuSeconds(pid_t pid) {
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!f)
        return -1;
    char line[1024];
    const bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    // The fields after the command's name in parentheses: utime is the 12th, stime the 13th.
    const char* rest = read ? std::strrchr(line, ')') : nullptr;
    unsigned long long utime = 0, stime = 0;
    if (!rest || std::sscanf(rest + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu",
                             &utime, &stime) != 2)
        return -1;
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// Empties the page cache (dirty pages written first), or only path's pages when the
// system refuses; false then.
bool DropCaches(const QString& path) {
    ::sync();
    if (FILE* f = std::fopen("/proc/sys/vm/drop_caches", "w")) {
        const bool ok = std::fputs("3\n", f) >= 0;
        if (std::fclose(f) == 0 && ok)
            return true;
    }
    const int fd = ::open(path.toUtf8().constData(), O_RDONLY);
    if (fd >= 0) {
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
    return false;
}

// Reads the whole file, so that a warm run finds it in the page cache even when
// something else on the machine has dropped the cache since the last run.
void Warm(const QString& path) {
    const int fd = ::open(path.toUtf8().constData(), O_RDONLY);
    if (fd < 0)
        return;
    std::vector<char> buffer(size_t(1) << 20);
    while (::read(fd, buffer.data(), buffer.size()) > 0) {
    }
    ::close(fd);
}

double RunTimed(const std::vector<std::string>& argv) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    const long long t0 = MonotonicNs();
    const pid_t pid = Spawn(argv, env);
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1;
    return (MonotonicNs() - t0) / 1e9;
}

struct Run {
    Screen screen;
    pid_t pid = -1;
    Window main = 0;
    Rect mainRect;
    std::vector<uint32_t> drawn; // the main window with the song drawn
    std::string shots;           // folder for pictures of failures, or empty

    void shot(const char* name) {
        if (shots.empty())
            return;
        std::vector<uint32_t> pixels;
        const Rect all{0, 0, kScreenWidth, kScreenHeight};
        if (screen.grab(all, &pixels))
            Screen::save(pixels, all, shots + "/" + name + ".ppm");
    }

    // Waits until the program has finished what it was doing: the main window alone, its
    // picture unchanged and the program using almost no CPU for a second. The last grab
    // in *pixels.
    bool waitIdle(std::vector<uint32_t>* pixels, int timeoutMs) {
        const long long end = MonotonicNs() + timeoutMs * 1000000LL;
        while (MonotonicNs() < end) {
            const double cpu0 = ProcessCpuSeconds(pid);
            if (!WaitSettled(screen, mainRect, 1000, timeoutMs, pixels) || cpu0 < 0)
                return false;
            if (ProcessCpuSeconds(pid) - cpu0 < 0.05 && screen.windows(pid).size() == 1)
                return true;
        }
        return false;
    }

    // Fails when a window other than the main window stays (a message box).
    bool aloneOrSay(const char* when) {
        bool alone = true;
        for (const auto& [w, t] : screen.windows(pid))
            if (w != main) {
                std::printf("  %s: a window \"%s\" is open\n", when, t.c_str());
                alone = false;
            }
        if (!alone)
            shot(when);
        return alone;
    }

    // Focus goes back to the root when a dialog closes: a window manager would hand it
    // to the main window.
    void giveMainFocus() {
        if (screen.focus() != main)
            screen.giveFocus(main);
    }

    // Ctrl+O in the main window until the open dialog has the keyboard and stands still.
    Window openDialog() {
        giveMainFocus();
        screen.key(XK_o, true);
        Window dialog = 0;
        if (!WaitFor([&] { return (dialog = screen.windowTitled(pid, kDialogTitle)) != 0; },
                     20000)) {
            std::printf("  no open dialog\n");
            shot("dialog");
            return 0;
        }
        std::vector<uint32_t> pixels;
        WaitSettled(screen, screen.rect(dialog), 300, 20000, &pixels);
        if (screen.focus() != dialog)
            screen.giveFocus(dialog);
        return dialog;
    }

    // Answers the dialog with Return; seconds from then until the main window shows the
    // drawn song, -1 on failure.
    double answerUntilDrawn() {
        std::vector<uint32_t> pixels;
        const long long t0 = MonotonicNs();
        screen.key(XK_Return);
        const long long end = t0 + 300 * 1000000000LL;
        while (MonotonicNs() < end) {
            if (!screen.grab(mainRect, &pixels))
                return -1;
            if (pixels == drawn)
                return (MonotonicNs() - t0) / 1e9;
            usleep(2000);
        }
        std::printf("  the song was not drawn\n");
        shot("notdrawn");
        return -1;
    }

    // Zooms in, so the screen shows something else than the drawn song until the next
    // open has drawn it.
    bool zoomIn() {
        giveMainFocus();
        screen.key(XK_Up);
        std::vector<uint32_t> pixels;
        if (!WaitFor([&] { return screen.grab(mainRect, &pixels) && pixels != drawn; }, 20000)) {
            std::printf("  zooming in changed nothing\n");
            shot("zoom");
            return false;
        }
        return WaitSettled(screen, mainRect, 300, 20000, &pixels);
    }

    // A timed open of the song chosen last: -1 on failure.
    double timedOpen(bool cold, const QString& song) {
        if (!zoomIn() || !openDialog())
            return -1;
        if (cold) {
            DropCaches(song);
        } else {
            ::sync();
            Warm(song);
        }
        const double s = answerUntilDrawn();
        std::vector<uint32_t> pixels;
        if (s >= 0 && (!waitIdle(&pixels, 600000) || !aloneOrSay("after the open")))
            return -1;
        return s;
    }
};

} // namespace

int main(int argc, char** argv) {
    const int minutes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const int pairs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/quavoro-bench-XXXXXX"));
    if (!dir.isValid())
        return 1;
    const QString home = dir.path() + QStringLiteral("/home");
    // The first open dialog starts in the settings' audio folder: the song waits there.
    const QString audio = home + QStringLiteral("/Quavoro 3/audio");
    QDir().mkpath(audio);
    QFile::setPermissions(home,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString song = audio + QStringLiteral("/long.wav");
    std::printf("WAV open: writing a %d-minute stereo 44.1 kHz 16-bit WAV...\n", minutes);
    std::fflush(stdout);
    if (!WriteLongSong(song, minutes))
        return 1;

    std::string display;
    const pid_t xvfb = StartXvfb(
        (std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24").c_str(),
        &display);
    if (xvfb < 0)
        return 1;
    Run run;
    run.shots = Env("QUAVORO_BENCH_SHOTS", "");
    if (!run.screen.open(display)) {
        std::fprintf(stderr, "bench_wavopen: no X display %s with XTest and MIT-SHM\n",
                     display.c_str());
        Stop(xvfb);
        return 1;
    }
    const std::string program = Env("QUAVORO_BENCH_PROGRAM", QUAVORO_BENCH_BUNDLE_DIR "/Quavoro");
    const std::vector<std::string> env = {
        "HOME=" + home.toStdString(),
        "XDG_RUNTIME_DIR=" + home.toStdString(),
        "TMPDIR=" + home.toStdString(),
        "PATH=" + Env("PATH", "/usr/bin:/bin"),
        "DISPLAY=" + display,
        "QT_QPA_PLATFORM=xcb",
        "QT_QUICK_BACKEND=" + Env("QT_QUICK_BACKEND", "software"),
        "QUAVORO_AUDIO_DEVICE=" + Env("QUAVORO_AUDIO_DEVICE", "null"),
    };
    run.pid = Spawn({program}, env, Env("QUAVORO_BENCH_LOG", ""));
    auto fail = [&](const char* what) {
        std::printf("bench_wavopen: %s\n", what);
        run.shot("failure");
        Stop(run.pid);
        run.screen.close();
        Stop(xvfb);
        return 1;
    };
    std::vector<uint32_t> pixels;
    if (run.pid <= 0 ||
        !WaitFor([&] { return (run.main = run.screen.mainWindow(run.pid)) != 0; }, 60000) ||
        !WaitSettled(run.screen, run.mainRect = run.screen.rect(run.main), 1000, 60000, &pixels))
        return fail("the program's window did not come up");
    // The pointer away from the window: nothing hovers.
    run.screen.pointerTo(kScreenWidth - 1, kScreenHeight - 1);
    if (!run.waitIdle(&pixels, 60000) || !run.aloneOrSay("at start-up"))
        return fail("a box at start-up");

    // The first open, untimed: names the file and warms the page cache; the window as it
    // then stands is what "drawn" means.
    std::printf("WAV open (%s, display %s), the first open\n", qPrintable(song), display.c_str());
    std::fflush(stdout);
    if (!run.openDialog())
        return fail("no open dialog");
    run.screen.type("long.wav");
    WaitSettled(run.screen, run.mainRect, 300, 20000, &pixels);
    run.screen.key(XK_Return);
    if (!WaitFor([&] { return !run.screen.windowTitled(run.pid, kDialogTitle); }, 20000) ||
        !run.waitIdle(&run.drawn, 600000) || !run.aloneOrSay("after the first open"))
        return fail("the first open did not end in the window alone");
    // The drawn song must differ from the empty window it replaced.
    if (run.drawn == pixels)
        return fail("the first open changed nothing on the screen");

    const std::vector<std::string> sox = {"/usr/bin/sox", song.toStdString(), "-n", "stat"};
    std::vector<double> soxCold, openCold, soxWarm, openWarm, ratioCold, ratioWarm;
    bool dropped = true;
    for (int cold = 1; cold >= 0; --cold) {
        std::printf("%s page cache (pairs: sox stat, open until drawn)\n", cold ? "cold" : "warm");
        std::fflush(stdout);
        auto& soxes = cold ? soxCold : soxWarm;
        auto& opens = cold ? openCold : openWarm;
        auto& ratios = cold ? ratioCold : ratioWarm;
        for (int i = 0; i < pairs; ++i) {
            if (cold) {
                dropped = DropCaches(song) && dropped;
            } else {
                ::sync();
                Warm(song);
            }
            const double s = RunTimed(sox);
            const double o = run.timedOpen(cold, song);
            if (s <= 0 || o <= 0) {
                std::printf("  pair %d failed (sox %.3f s, open %.3f s)\n", i, s, o);
                if (o <= 0)
                    return fail("an open failed");
                continue;
            }
            soxes.push_back(s);
            opens.push_back(o);
            ratios.push_back(o / s);
            std::printf("  pair %d: sox %.3f s, open %.3f s (%.2fx)\n", i, s, o, o / s);
            std::fflush(stdout);
        }
    }
    Stop(run.pid);
    run.screen.close();
    Stop(xvfb);
    if (openCold.empty() || openWarm.empty())
        return 1;
    if (!dropped)
        std::printf("\nthe page cache could not be dropped (not root?): cold runs dropped only "
                    "the song's pages\n");
    std::printf("\nWAV open (%d min, %.0f MB), medians of %zu and %zu interleaved pairs\n", minutes,
                QFile(song).size() / 1e6, openCold.size(), openWarm.size());
    std::printf("%-28s %8s  %-16s %8s  %6s  %s\n", "figure", "value", "anchor", "value", "ratio",
                "goal");
    const double rCold = Median(openCold) / Median(soxCold);
    const double rWarm = Median(openWarm) / Median(soxWarm);
    std::printf("%-28s %8.3f  %-16s %8.3f  %6.2f  <= 1.5x %s\n", "open until drawn, cold [s]",
                Median(openCold), "sox stat, cold", Median(soxCold), rCold,
                rCold <= 1.5 ? "OK" : "OVER");
    std::printf("%-28s %8.3f  %-16s %8.3f  %6.2f  <= 1.5x %s\n", "open until drawn, warm [s]",
                Median(openWarm), "sox stat, warm", Median(soxWarm), rWarm,
                rWarm <= 1.5 ? "OK" : "OVER");
    std::printf("%-28s %8.2f (cold), %.2f (warm)\n", "median of the pair ratios", Median(ratioCold),
                Median(ratioWarm));
    return 0;
}
