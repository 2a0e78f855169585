// The receive ring and its reader. The handler (a device thread) is the only
// writer of the bytes and of the write position, KEYBOAD (the main loop) the
// only writer of the read position: the end mark keeps them apart without a
// lock.
#include <atomic>

#include "midi/midi_driver.h"
#include "platform/midi_device.h"

namespace stepstaff {

std::atomic<uint8_t> MIDI_BUFF[kMidiBuffSize] = {kMidiBuffEnd};  // empty at start
std::atomic<int> MIDI_BUFF_WP{0};
std::atomic<int> MIDI_BUFF_RP{0};
std::atomic<uint8_t> MIDI_RUNNING{0x90};
std::atomic<int> EDITF{1};
std::atomic<uint32_t> Midi_buff_lost{0};

namespace {
// The arrival time of each byte in the ring, written before the byte itself.
std::atomic<uint64_t> Midi_buff_time[kMidiBuffSize];
uint64_t Keyboad_arrival = 0;  // KEYBOAD's callers only
}  // namespace

namespace {
constexpr int next(int pos) { return (pos + 1) % kMidiBuffSize; }

uint8_t at(int pos) { return MIDI_BUFF[pos % kMidiBuffSize].load(std::memory_order_acquire); }

void consume(int rp, int count) {
  Keyboad_arrival = Midi_buff_time[(rp + count - 1) % kMidiBuffSize].load(std::memory_order_relaxed);
  MIDI_BUFF_RP.store((rp + count) % kMidiBuffSize, std::memory_order_release);
}
}  // namespace

void midi_buff_put(uint8_t byte) {
  int wp = MIDI_BUFF_WP.load(std::memory_order_relaxed);
  if (next(wp) == MIDI_BUFF_RP.load(std::memory_order_acquire)) {
    Midi_buff_lost.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  // The new mark goes down before the byte replaces the old one: a reader
  // that sees the byte also sees the mark after it, never a stale byte.
  MIDI_BUFF[next(wp)].store(kMidiBuffEnd, std::memory_order_release);
  Midi_buff_time[wp].store(platform::arrival_us(), std::memory_order_relaxed);
  MIDI_BUFF[wp].store(byte, std::memory_order_release);
  MIDI_BUFF_WP.store(next(wp), std::memory_order_release);
}

void midi_buff_clear() {
  MIDI_BUFF[0].store(kMidiBuffEnd, std::memory_order_release);
  MIDI_BUFF_WP.store(0, std::memory_order_release);
  MIDI_BUFF_RP.store(0, std::memory_order_release);
}

void MIDI_RX_INT(uint8_t byte) {
  if (byte == 0xF8 || byte == 0xFD || byte == 0xFE || byte == 0xFF) return;
  if (EDITF.load() == 1) midi_buff_put(byte);
}

uint64_t keyboad_arrival_us() { return Keyboad_arrival; }

bool midi_message_ready() {
  if (MIDI_IF.load() == 0) return false;
  const int rp = MIDI_BUFF_RP.load(std::memory_order_relaxed);
  const uint8_t b = at(rp);
  if (b == kMidiBuffEnd) return false;
  // The cases KEYBOAD takes one byte in; only a note number waits for more.
  if (MIDI_RUNNING.load() == 0xF0 || b >= 0x80 || MIDI_RUNNING.load() >= 0xA0 || b == 0) return true;
  return at(rp + 1) != kMidiBuffEnd;
}

uint16_t KEYBOAD() {
  if (MIDI_IF.load() == 0) return 0x00FF;
  const int rp = MIDI_BUFF_RP.load(std::memory_order_relaxed);
  const uint8_t b = at(rp);
  if (b == kMidiBuffEnd) return 0x00FF;

  if (MIDI_RUNNING.load() == 0xF0) {  // inside an exclusive message
    if (b == 0xF7) MIDI_RUNNING = 0x90;
    consume(rp, 1);
    return b;
  }
  if (b == 0xFA || b == 0xFB || b == 0xFC) {
    consume(rp, 1);
    return b;
  }
  if (b >= 0x80) {
    consume(rp, 1);
    MIDI_RUNNING = b;
    return 0x00FF;
  }
  if (MIDI_RUNNING.load() >= 0xA0) {  // skipped one data byte a call
    consume(rp, 1);
    return 0x00FF;
  }
  uint8_t velocity = at(rp + 1);
  if (velocity == kMidiBuffEnd) return 0x00FF;  // read the pair whole later
  if (velocity >= 0x80) {  // a stray byte: the next message has begun
    consume(rp, 1);
    return 0x00FF;
  }
  consume(rp, 2);
  if (MIDI_RUNNING.load() < 0x90) velocity = 0;
  return static_cast<uint16_t>(b | velocity << 8);
}

}  // namespace stepstaff
