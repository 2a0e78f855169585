// Watches one window's pixels at the X server for the step-entry latency
// benchmark. It subscribes to the window's damage (XDamage), stamps each
// damage event on CLOCK_MONOTONIC as it arrives, then reads the window's
// pixels back (XGetImage) and says whether they differ from the last picture
// it read. The stamp comes first, so reading the pixels is not in the figure;
// the server sends the event only after the drawing request has run.
//
//   change NS PIXELS X Y W H MS  NS: the damage event's arrival; PIXELS: how
//                                many pixels changed, all inside the box
//                                X Y W H; MS: the server's own time stamp
//   same NS MS                   damage that left every pixel as it was
//
// The server's stamp is in milliseconds of its clock (CLOCK_MONOTONIC on
// Linux), as a check on the arrival stamp: an event read from Xlib's queue
// after a long read-back arrives late by that much.
//
// It prints "ready" once the first picture is read, and runs until SIGTERM
// or SIGINT, or until the window is gone.
//
//   x_damage_watch WINDOW_ID
//
// Built by bench/step_entry_latency.sh
// (g++ ... $(pkg-config --cflags --libs x11 xdamage)).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

volatile sig_atomic_t stop_asked = 0;
int x_error = 0;

int64_t monotonic_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

// A window that is unmapped or destroyed while we read it is an X error, not
// a reason for Xlib to end the process.
int note_error(Display*, XErrorEvent* e) {
  x_error = e->error_code;
  return 0;
}

struct Picture {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
};

struct Change {
  long pixels = 0;
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive box
};

bool read_picture(Display* d, Window win, Picture* p) {
  XWindowAttributes a;
  x_error = 0;
  if (!XGetWindowAttributes(d, win, &a) || x_error) return false;
  XImage* img = XGetImage(d, win, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!img) return false;
  p->w = a.width;
  p->h = a.height;
  p->px.resize(static_cast<size_t>(p->w) * p->h);
  for (int y = 0; y < p->h; ++y) {
    uint32_t* row = &p->px[static_cast<size_t>(y) * p->w];
    if (img->bits_per_pixel == 32) {
      std::memcpy(row, img->data + static_cast<size_t>(y) * img->bytes_per_line, sizeof(uint32_t) * p->w);
    } else {
      for (int x = 0; x < p->w; ++x) row[x] = static_cast<uint32_t>(XGetPixel(img, x, y));
    }
  }
  XDestroyImage(img);
  return true;
}

Change compare(const Picture& before, const Picture& now) {
  Change c;
  if (before.w != now.w || before.h != now.h) return {long{now.w} * now.h, 0, 0, now.w - 1, now.h - 1};
  c.x0 = now.w;
  c.y0 = now.h;
  for (int y = 0; y < now.h; ++y) {
    const size_t at = static_cast<size_t>(y) * now.w;
    for (int x = 0; x < now.w; ++x) {
      if (before.px[at + x] == now.px[at + x]) continue;
      ++c.pixels;
      c.x0 = std::min(c.x0, x);
      c.x1 = std::max(c.x1, x);
      c.y0 = std::min(c.y0, y);
      c.y1 = std::max(c.y1, y);
    }
  }
  return c;
}

void on_signal(int) { stop_asked = 1; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s WINDOW_ID\n", argv[0]);
    return 2;
  }
  const Window win = std::strtoul(argv[1], nullptr, 0);
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "x_damage_watch: cannot open the display\n");
    return 1;
  }
  int event_base = 0, error_base = 0;
  if (!XDamageQueryExtension(d, &event_base, &error_base)) {
    std::fprintf(stderr, "x_damage_watch: the X server has no DAMAGE extension\n");
    return 1;
  }
  XSetErrorHandler(note_error);
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);

  // NonEmpty: one event when the window's damage becomes non-empty; taking
  // the damage away (XDamageSubtract) before reading arms the next one.
  const Damage damage = XDamageCreate(d, win, XDamageReportNonEmpty);
  Picture shown, now;
  if (!read_picture(d, win, &shown)) {
    std::fprintf(stderr, "x_damage_watch: cannot read window 0x%lx\n", win);
    return 1;
  }
  std::printf("ready %dx%d\n", shown.w, shown.h);

  pollfd pfd{ConnectionNumber(d), POLLIN, 0};
  while (!stop_asked) {
    while (XPending(d) && !stop_asked) {
      XEvent ev;
      XNextEvent(d, &ev);
      if (ev.type != event_base + XDamageNotify) continue;
      const int64_t t = monotonic_ns();
      const auto server_ms = static_cast<unsigned long>(reinterpret_cast<XDamageNotifyEvent*>(&ev)->timestamp);
      XDamageSubtract(d, damage, None, None);
      if (!read_picture(d, win, &now)) {
        if (x_error == BadWindow) return 0;  // the program has ended
        continue;                           // unmapped for the moment
      }
      const Change c = compare(shown, now);
      if (c.pixels == 0) {
        std::printf("same %lld %lu\n", static_cast<long long>(t), server_ms);
        continue;
      }
      std::printf("change %lld %ld %d %d %d %d %lu\n", static_cast<long long>(t), c.pixels, c.x0, c.y0,
                  c.x1 - c.x0 + 1, c.y1 - c.y0 + 1, server_ms);
      std::swap(shown, now);
    }
    if (poll(&pfd, 1, 200) < 0 && !stop_asked) continue;
    if (pfd.revents & (POLLHUP | POLLERR)) break;
  }
  XCloseDisplay(d);
  return 0;
}
