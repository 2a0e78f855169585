#include "files/qy10_transfer.h"

#include "files/qy10_stream.h"
#include "midi/midi_driver.h"
#include "platform/machine.h"
#include "song/song_info.h"

namespace stepstaff {

uint8_t Sum = 0;
int Count = 0;
std::vector<uint8_t> Qy10_sent;

namespace {

constexpr uint8_t kEndOfExclusive = 0xF7;
constexpr uint8_t kSequenceStart[] = {0xF0, 0x43, 0x00, 0x0A};
constexpr uint8_t kSetupStart[] = {0xF0, 0x43, 0x00, 0x7E, 0x02, 0x56};

void send(uint8_t byte) {
  midi_out(byte);
  Qy10_sent.push_back(byte);
}

// The pauses give the device time to store a block; with no interface
// there is nobody to wait for.
void pause(int ms) {
  if (MIDI_IF != 0) platform::machine().delay_ms(ms);
}

void text_out(const char* s) {
  for (; *s; ++s) data_out(uint8_t(*s));
}

void hex_out(uint8_t byte) {
  uint16_t a = get_ascii(byte);
  data_out(uint8_t(a >> 8));
  data_out(uint8_t(a & 0xFF));
}

void checksum_out() { send(uint8_t(-Sum & 0x7F)); }

// The rest of the block in "F8" pairs, then its checksum.
void close_block() {
  while (Count >= 2) hex_out(qy10::kNoEvent);
  checksum_out();
}

}  // namespace

void clear_qy10_sent() { Qy10_sent.clear(); }

uint16_t get_ascii(uint8_t binary) {
  auto digit = [](int d) { return uint16_t(d < 10 ? '0' + d : 'A' + d - 10); };
  return uint16_t(digit(binary >> 4) << 8 | digit(binary & 0x0F));
}

void data_out(uint8_t data) {
  send(data);
  Sum = uint8_t(Sum + data);
  --Count;
}

void header_out() {
  pause(kQy10BlockPauseMs);
  send(uint8_t(kQy10BlockBytes >> 7));
  send(uint8_t(kQy10BlockBytes & 0x7F));
  Sum = 0;
  Count = kQy10BlockBytes;
  text_out("LM  0018HQ");
}

void header_out_song() {
  pause(kQy10SetupPauseMs);
  Sum = 0;
  Count = kQy10SetupBytes;
  text_out("LM  0018SQ");
}

int qy10_tempo() {
  uint32_t tempo = Tempo.load();
  uint32_t bpm = tempo ? 60000000u / tempo : 255u;
  return bpm > 255 ? 255 : int(bpm);
}

void tempo_out() { hex_out(uint8_t(qy10_tempo())); }

void voice_number_out() {
  for (int t = 0; t < 8; ++t) hex_out(uint8_t(Pgm_no[t].load()));
}

void pb_range_out() {
  for (int i = 0; i < 7; ++i) hex_out(2);
}

void volume_out() {
  for (int i = 0; i < 8; ++i) hex_out(0x63);
}

void pan_out() {
  for (int i = 0; i < 8; ++i) hex_out(1);
}

bool send_sequence(const std::vector<uint8_t>& stream, const std::function<void(int)>& progress,
                   const std::function<bool()>& stop) {
  for (uint8_t b : kSequenceStart) send(b);
  header_out();
  bool open = true;  // a block is started and not yet closed
  int tracks = 0;
  bool stopped = false;
  if (progress) progress(0);
  for (size_t i = 0; i < stream.size() && stream[i] != qy10::kStreamEnd; ++i) {
    if (stop && stop()) {
      stopped = true;
      break;
    }
    const uint8_t b = stream[i];
    if (b == qy10::kTrackStart && i > 0 && progress) progress(++tracks);
    // A block is started only for data to go in it, so none is all filler.
    if (!open) {
      header_out();
      open = true;
    }
    hex_out(b);
    if (Count <= 0) {
      checksum_out();
      open = false;
    }
    // Each track begins in a block of its own.
    const bool next_track = i + 1 < stream.size() && stream[i + 1] == qy10::kTrackStart;
    if (b == qy10::kTrackEnd && next_track && open) {
      close_block();
      open = false;
    }
  }
  if (open) close_block();
  send(kEndOfExclusive);
  return stopped;
}

void send_setup() {
  pause(kQy10BlockPauseMs);
  for (uint8_t b : kSetupStart) send(b);
  header_out_song();
  tempo_out();
  voice_number_out();
  pb_range_out();
  volume_out();
  pan_out();
  while (Count > 0) data_out(0x1C);
  checksum_out();
  send(kEndOfExclusive);
}

}  // namespace stepstaff
