#include "platform/machine.h"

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
}  // namespace

void signal_input() {
  input_count.fetch_add(1);
  if (auto h = input_hook.load()) h();
}

uint64_t input_serial() { return input_count.load(); }

void set_input_hook(void (*hook)()) { input_hook = hook; }

void set_quit_handler(void (*handler)()) { quit_handler = handler; }

void request_quit() {
  if (quit_handler) quit_handler();
  machine().exit_program(0);
  std::abort();  // exit_program never returns
}

}  // namespace stepstaff::platform
