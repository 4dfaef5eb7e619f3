/* Preloaded into a program started by bench_startup: the first time the program hands
 * window pixels to the X server (a plain or shared-memory image put, or a GL buffer
 * swap), it writes one line to the descriptor named by QUAVORO_FIRST_PIXELS_FD:
 * "<monotonic ns> <process CPU ns>\n". Every call is passed on unchanged. With
 * QUAVORO_FIRST_PIXELS_EXIT set the program exits there instead (for a profile of the
 * start-up alone, e.g. under callgrind). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef struct {
    unsigned int sequence;
} cookie_t;

static int reported;

static void report(void) {
    if (__atomic_exchange_n(&reported, 1, __ATOMIC_SEQ_CST))
        return;
    const char* fdText = getenv("QUAVORO_FIRST_PIXELS_FD");
    if (!fdText)
        return;
    struct timespec now, cpu;
    clock_gettime(CLOCK_MONOTONIC, &now);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    char line[96];
    const int n = snprintf(line, sizeof line, "%lld %lld\n",
                           (long long)now.tv_sec * 1000000000LL + now.tv_nsec,
                           (long long)cpu.tv_sec * 1000000000LL + cpu.tv_nsec);
    if (write(atoi(fdText), line, (size_t)n) != n)
        return;
}

static void reportOrExit(void) {
    report();
    if (getenv("QUAVORO_FIRST_PIXELS_EXIT"))
        _exit(0);
}

#define NEXT(name) ((name##_fn)dlsym(RTLD_NEXT, #name))

typedef cookie_t (*xcb_put_image_fn)(void*, uint8_t, uint32_t, uint32_t, uint16_t, uint16_t,
                                     int16_t, int16_t, uint8_t, uint8_t, uint32_t, const uint8_t*);
typedef xcb_put_image_fn xcb_put_image_checked_fn;

cookie_t xcb_put_image(void* c, uint8_t format, uint32_t drawable, uint32_t gc, uint16_t width,
                       uint16_t height, int16_t x, int16_t y, uint8_t pad, uint8_t depth,
                       uint32_t len, const uint8_t* data) {
    reportOrExit();
    return NEXT(xcb_put_image)(c, format, drawable, gc, width, height, x, y, pad, depth, len, data);
}

cookie_t xcb_put_image_checked(void* c, uint8_t format, uint32_t drawable, uint32_t gc,
                               uint16_t width, uint16_t height, int16_t x, int16_t y, uint8_t pad,
                               uint8_t depth, uint32_t len, const uint8_t* data) {
    reportOrExit();
    return NEXT(xcb_put_image_checked)(c, format, drawable, gc, width, height, x, y, pad, depth,
                                       len, data);
}

typedef cookie_t (*xcb_shm_put_image_fn)(void*, uint32_t, uint32_t, uint16_t, uint16_t, uint16_t,
                                         uint16_t, uint16_t, uint16_t, int16_t, int16_t, uint8_t,
                                         uint8_t, uint8_t, uint32_t, uint32_t);
typedef xcb_shm_put_image_fn xcb_shm_put_image_checked_fn;

cookie_t xcb_shm_put_image(void* c, uint32_t drawable, uint32_t gc, uint16_t tw, uint16_t th,
                           uint16_t sx, uint16_t sy, uint16_t sw, uint16_t sh, int16_t dx,
                           int16_t dy, uint8_t depth, uint8_t format, uint8_t send, uint32_t seg,
                           uint32_t offset) {
    reportOrExit();
    return NEXT(xcb_shm_put_image)(c, drawable, gc, tw, th, sx, sy, sw, sh, dx, dy, depth, format,
                                   send, seg, offset);
}

cookie_t xcb_shm_put_image_checked(void* c, uint32_t drawable, uint32_t gc, uint16_t tw,
                                   uint16_t th, uint16_t sx, uint16_t sy, uint16_t sw, uint16_t sh,
                                   int16_t dx, int16_t dy, uint8_t depth, uint8_t format,
                                   uint8_t send, uint32_t seg, uint32_t offset) {
    reportOrExit();
    return NEXT(xcb_shm_put_image_checked)(c, drawable, gc, tw, th, sx, sy, sw, sh, dx, dy, depth,
                                           format, send, seg, offset);
}

typedef void (*glXSwapBuffers_fn)(void*, unsigned long);

void glXSwapBuffers(void* display, unsigned long drawable) {
    reportOrExit();
    NEXT(glXSwapBuffers)(display, drawable);
}
