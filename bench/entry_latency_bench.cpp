// From a MIDI note-off arriving at the input to the chord drawn, on the real
// machine (an SDL window; run under xvfb-run without a display). Bytes are
// delivered from another thread as the MIDI device's reader does; the
// editor's loop runs on the main thread as in the program. The figure ends
// when the graphics plane holds the chord; the window shows it at its next
// frame, at most 1/60 s later.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "editor/main_loop.h"
#include "midi/midi_driver.h"
#include "platform/irq.h"
#include "platform/machine.h"
#include "score/navigation.h"
#include "score/step_entry.h"
#include "score/view.h"
#include "song/note_value.h"
#include "song/song_info.h"
#include "song/track.h"

namespace {

using namespace stepstaff;
using Clock = std::chrono::steady_clock;

void arrive(std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) {
    platform::IrqGuard guard;
    MIDI_RX_INT(b);
  }
  platform::signal_input();
}

bool set_up(benchmark::State& state) {
  if (!platform::has_machine()) {
    std::string error;
    auto m = platform::make_real_machine(&error);
    if (!m) {
      state.SkipWithError(("no real machine: " + error).c_str());
      return false;
    }
    platform::install_machine(std::move(m));
  }
  reset_midi_driver();
  MIDI_IF = 2;  // bytes come straight into the receive handler
  midi_buff_clear();
  init_song_block(262144);
  init_buffer();
  reset_view();
  reset_template();
  reset_step_entry();
  reset_loop();
  page_list(0, 0);
  return true;
}

// Runs loop passes until done() holds; true when it held in time.
template <typename F>
bool passes_until(F done) {
  auto limit = Clock::now() + std::chrono::seconds(2);
  while (!done()) {
    if (Clock::now() > limit) return false;
    loop_pass();
  }
  return true;
}

void BM_NoteOffToChordDrawn(benchmark::State& state) {
  if (!set_up(state)) return;
  std::vector<double> ms;
  for (auto _ : state) {
    state.PauseTiming();
    // Start each chord on a fresh page so every entry draws the same amount.
    if (Tonty > 96) goto_home();
    std::thread press([] { arrive({0x90, 0x3C, 0x50, 0x40, 0x50, 0x43, 0x50}); });
    press.join();
    if (!passes_until([] { return Waon.mkn == 3; })) {
      state.SkipWithError("the chord did not open");
      break;
    }
    uint32_t before = Tonty;
    state.ResumeTiming();
    Clock::time_point sent, drawn;
    std::thread release([&sent, &drawn] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      const auto& d = platform::display();
      uint64_t gen = d.generation();
      sent = Clock::now();
      arrive({0x3C, 0x00, 0x40, 0x00, 0x43, 0x00});
      // Only the completed chord draws: the plane is done once it has
      // changed and then stays still for a millisecond.
      auto limit = sent + std::chrono::seconds(2);
      while (d.generation() == gen && Clock::now() < limit) std::this_thread::yield();
      for (;;) {
        gen = d.generation();
        drawn = Clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (d.generation() == gen || Clock::now() > limit) break;
      }
    });
    bool ok = passes_until([before] { return !chord_open() && Tonty != before; });
    release.join();
    if (!ok) {
      state.SkipWithError("the chord was not completed");
      break;
    }
    double d = std::chrono::duration<double, std::milli>(drawn - sent).count();
    ms.push_back(d);
    state.SetIterationTime(d / 1000.0);
  }
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["max_ms"] = ms.back();
}
BENCHMARK(BM_NoteOffToChordDrawn)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace
