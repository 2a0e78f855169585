#include "platform/machine.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>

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
std::atomic<uint64_t> input_count{0};
std::atomic<void (*)()> input_hook{nullptr};
volatile sig_atomic_t quit_signal = 0;
bool quitting = false;

// Only async-signal-safe work here: a flag and a lock-free count, which ends
// a wait_input early on the sim; the real machine looks at least every 250 ms.
void on_quit_signal(int) {
  quit_signal = 1;
  input_count.fetch_add(1);
}
static_assert(std::atomic<uint64_t>::is_always_lock_free);
}  // namespace

void signal_input() {
  input_count.fetch_add(1);
  if (auto h = input_hook.load()) h();
}

uint64_t input_serial() { return input_count.load(); }

void set_input_hook(void (*hook)()) { input_hook = hook; }

void set_quit_handler(void (*handler)()) { quit_handler = handler; }

void catch_quit_signals() {
  quitting = false;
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
