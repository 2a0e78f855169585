#include "platform/machine.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace stepstaff::platform {

namespace {
std::unique_ptr<Machine>& current() {
  static std::unique_ptr<Machine> m;
  return m;
}
}  // namespace

Machine& machine() {
  if (!current()) {
    std::fprintf(stderr, "stepstaff: no machine installed\n");
    std::abort();
  }
  return *current();
}

void install_machine(std::unique_ptr<Machine> m) { current() = std::move(m); }

bool has_machine() { return current() != nullptr; }

namespace {
void (*quit_handler)() = nullptr;
void (*close_handler)() = nullptr;
bool closing = false;
std::atomic<uint64_t> input_count{0};
uint64_t idle_deadline = UINT64_MAX;
std::atomic<uint64_t> wake_count{0};
std::atomic<void (*)()> input_hook{nullptr};
volatile sig_atomic_t quit_signal = 0;
bool quitting = false;

// The handler's write end of a pipe whose reader wakes the machine: a wait
// with no timeout still sees the signal at once.
int signal_pipe[2] = {-1, -1};

// Only async-signal-safe work here: a flag, a lock-free count (which ends a
// wait_input early on the sim) and a byte into the pipe.
void on_quit_signal(int) {
  quit_signal = 1;
  input_count.fetch_add(1);
  if (signal_pipe[1] >= 0) {
    const int saved = errno;
    [[maybe_unused]] ssize_t n = write(signal_pipe[1], "q", 1);
    errno = saved;
  }
}
static_assert(std::atomic<uint64_t>::is_always_lock_free);

// Sleeps in read() until a signal's byte comes, then wakes the machine the
// way input from another thread does.
void start_signal_waker() {
  if (signal_pipe[0] >= 0 || pipe2(signal_pipe, O_CLOEXEC) != 0) return;
  fcntl(signal_pipe[1], F_SETFL, O_NONBLOCK);  // a full pipe already holds a wake-up
  std::thread([fd = signal_pipe[0]] {
    char buf[16];
    for (;;) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      if (auto h = input_hook.load()) h();
    }
  }).detach();
}
}  // namespace

void set_idle_deadline_us(uint64_t t) { idle_deadline = t; }
uint64_t idle_deadline_us() { return idle_deadline; }

void signal_input() {
  input_count.fetch_add(1);
  if (auto h = input_hook.load()) h();
}

uint64_t input_serial() { return input_count.load(); }

void wake_machine() {
  wake_count.fetch_add(1);
  if (auto h = input_hook.load()) h();
}

uint64_t wake_serial() { return wake_count.load(); }

void set_input_hook(void (*hook)()) { input_hook = hook; }

void set_quit_handler(void (*handler)()) { quit_handler = handler; }

void set_close_handler(void (*handler)()) {
  close_handler = handler;
  closing = false;
}

void window_closed() {
  if (closing) return;
  closing = true;
  if (!close_handler) request_quit();
  close_handler();
  closing = false;
}

void catch_quit_signals() {
  quitting = false;
  start_signal_waker();
  struct sigaction sa {};
  sa.sa_handler = on_quit_signal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
}

void poll_quit_signal() {
  // Before the machine is installed the signal waits for its first pump.
  if (!quit_signal || quitting || !has_machine()) return;
  quit_signal = 0;
  quitting = true;  // a second signal during the shutdown changes nothing
  request_quit();
}

void request_quit() {
  if (quit_handler) quit_handler();
  machine().exit_program(0);
  std::abort();  // exit_program never returns
}

}  // namespace stepstaff::platform
