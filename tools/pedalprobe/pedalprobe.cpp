// The foot-pedal reader. Reads the pedal's Linux input events and writes, for every
// change of the pressed pedals, one line with their bit mask (1 left, 2 middle,
// 4 right; 0 when none is pressed), flushed at once.
//
// The device: QUAVORO_PEDAL_DEVICE names it as a path or as a vendor:product id
// (hexadecimal, matched against /dev/input/event*); without it, the first event
// device whose name holds "pedal" or "foot" (any case). The pedals are the device's
// three lowest key codes; a source that is not an event device (a recorded event
// stream) takes the first three key codes in the order they come.
//
// Ends with status 0 when its standard input reaches its end or its parent is gone
// (QUAVORO_PEDAL_PARENT, when set, is the process id the parent must have),
// and with status 1 and one line on standard error when no device can be read.
#include "pedalstate.h"

#include <linux/input.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& reason) {
    std::fprintf(stderr, "pedalprobe: %s\n", reason.c_str());
    std::exit(1);
}

std::string lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::vector<std::string> eventDevices() {
    std::vector<std::string> paths;
    DIR* dir = opendir("/dev/input");
    if (!dir)
        return paths;
    while (dirent* e = readdir(dir)) {
        if (std::strncmp(e->d_name, "event", 5) == 0)
            paths.push_back(std::string("/dev/input/") + e->d_name);
    }
    closedir(dir);
    return paths;
}

bool parseId(const std::string& text, unsigned* vendor, unsigned* product) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size())
        return false;
    char* end = nullptr;
    const std::string v = text.substr(0, colon), p = text.substr(colon + 1);
    *vendor = unsigned(std::strtoul(v.c_str(), &end, 16));
    if (*end)
        return false;
    *product = unsigned(std::strtoul(p.c_str(), &end, 16));
    return !*end && *vendor <= 0xffff && *product <= 0xffff;
}

// Opens the device the environment names, or the first pedal-like one.
int openDevice(std::string* chosen) {
    const char* env = std::getenv("QUAVORO_PEDAL_DEVICE");
    const std::string spec = env ? env : "";
    if (!spec.empty() && spec[0] == '/') {
        const int fd = open(spec.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            fail("cannot open " + spec + ": " + std::strerror(errno));
        *chosen = spec;
        return fd;
    }
    unsigned vendor = 0, product = 0;
    const bool byId = !spec.empty();
    if (byId && !parseId(spec, &vendor, &product))
        fail("QUAVORO_PEDAL_DEVICE is neither a path nor a vendor:product id: " + spec);
    std::string lastError = "no input devices";
    for (const std::string& path : eventDevices()) {
        const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            lastError = path + ": " + std::strerror(errno);
            continue;
        }
        bool match = false;
        if (byId) {
            input_id id{};
            match = ioctl(fd, EVIOCGID, &id) == 0 && id.vendor == vendor && id.product == product;
        } else {
            char name[256] = {};
            if (ioctl(fd, EVIOCGNAME(sizeof name - 1), name) >= 0) {
                const std::string n = lower(name);
                match = n.find("pedal") != std::string::npos || n.find("foot") != std::string::npos;
            }
        }
        if (match) {
            *chosen = path;
            return fd;
        }
        close(fd);
    }
    fail(byId ? "no input device with id " + spec + " (" + lastError + ")"
              : "no foot pedal found (" + lastError + ")");
}

// The device's three lowest key codes, or none when it is not an event device.
std::vector<int> pedalKeys(int fd) {
    std::vector<int> keys;
    unsigned char bits[KEY_MAX / 8 + 1] = {};
    if (ioctl(fd, EVIOCGBIT(EV_KEY, sizeof bits), bits) < 0)
        return keys;
    for (int code = 0; code <= KEY_MAX && keys.size() < 3; ++code) {
        if (bits[code / 8] & (1u << (code % 8)))
            keys.push_back(code);
    }
    return keys;
}

} // namespace

int main() {
    // Never outlive the program that reads the lines, also one that went before the
    // death signal was set: QUAVORO_PEDAL_PARENT names it when the starter knows it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const pid_t parent = getppid();
    if (const char* expected = std::getenv("QUAVORO_PEDAL_PARENT")) {
        if (*expected && std::strtol(expected, nullptr, 10) != long(parent))
            return 0;
    }
    std::signal(SIGPIPE, SIG_IGN);

    std::string path;
    const int fd = openDevice(&path);
    PedalState pedals(pedalKeys(fd));

    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {fd, POLLIN, 0}};
    char scratch[256];
    for (;;) {
        if (poll(fds, 2, 1000) < 0) {
            if (errno == EINTR)
                continue;
            fail(std::string("poll: ") + std::strerror(errno));
        }
        if (getppid() != parent)
            return 0;
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = read(STDIN_FILENO, scratch, sizeof scratch);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
                return 0;
        }
        if (fds[1].revents & POLLIN) {
            input_event ev[64];
            const ssize_t n = read(fd, ev, sizeof ev);
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                fail(path + ": " + std::strerror(errno));
            if (n == 0) // the end of a recorded stream
                fds[1].fd = -1;
            unsigned mask = 0;
            for (ssize_t i = 0; n > 0 && i < n / ssize_t(sizeof(input_event)); ++i) {
                if (!pedals.feed(ev[i], &mask))
                    continue;
                std::printf("%u\n", mask);
                std::fflush(stdout);
            }
        } else if (fds[1].revents & (POLLHUP | POLLERR)) {
            // A recorded stream whose writer went: nothing more will come.
            if (fds[1].revents & POLLERR)
                fail(path + ": the device went away");
            fds[1].fd = -1;
        }
    }
}
