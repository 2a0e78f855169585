// The PC-9801 keyboard as its BIOS offers it: a buffer of (scan code,
// character code) pairs, the shift state, typematic repeat of a held key.
// Machines feed it host key presses translated to PC-98 scan codes.
#pragma once
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace stepstaff::platform {

namespace shift_bits {
constexpr int kShift = 0x01;
constexpr int kCaps = 0x02;
constexpr int kKana = 0x04;
constexpr int kGrph = 0x08;
constexpr int kCtrl = 0x10;
}  // namespace shift_bits

// PC-98 scan codes of keys that are not characters.
namespace scan {
constexpr uint8_t kEsc = 0x00, kBs = 0x0E, kTab = 0x0F, kEnter = 0x1C, kSpace = 0x34;
constexpr uint8_t kXfer = 0x35, kRollUp = 0x36, kRollDown = 0x37, kIns = 0x38, kDel = 0x39;
constexpr uint8_t kUp = 0x3A, kLeft = 0x3B, kRight = 0x3C, kDown = 0x3D, kHome = 0x3E, kHelp = 0x3F;
constexpr uint8_t kNfer = 0x51, kStop = 0x60, kCopy = 0x61, kF1 = 0x62;  // f1-f10: 0x62-0x6B
constexpr uint8_t kShiftKey = 0x70, kCapsKey = 0x71, kKanaKey = 0x72, kGrphKey = 0x73, kCtrlKey = 0x74;

// Character keys by their place on the JIS layout.
constexpr uint8_t k1 = 0x01, k0 = 0x0A, kMinus = 0x0B;  // 1-9, 0: 0x01-0x0A
constexpr uint8_t kQ = 0x10, kW = 0x11, kE = 0x12, kR = 0x13, kT = 0x14, kY = 0x15;
constexpr uint8_t kU = 0x16, kI = 0x17, kO = 0x18, kP = 0x19, kAt = 0x1A, kLBracket = 0x1B;
constexpr uint8_t kA = 0x1D, kS = 0x1E, kD = 0x1F, kF = 0x20, kG = 0x21, kH = 0x22;
constexpr uint8_t kJ = 0x23, kK = 0x24, kL = 0x25;
constexpr uint8_t kZ = 0x29, kX = 0x2A, kC = 0x2B, kV = 0x2C, kB = 0x2D, kN = 0x2E;
constexpr uint8_t kM = 0x2F, kComma = 0x30, kPeriod = 0x31, kSlash = 0x32;
// Keypad digits (the keypad runs 0x40 "-" to 0x50 ".").
constexpr uint8_t kKp7 = 0x42, kKp8 = 0x43, kKp9 = 0x44, kKp4 = 0x46, kKp5 = 0x47, kKp6 = 0x48;
constexpr uint8_t kKp1 = 0x4A, kKp2 = 0x4B, kKp3 = 0x4C, kKp0 = 0x4E;
constexpr uint8_t kF2 = 0x63, kF3 = 0x64, kF4 = 0x65, kF5 = 0x66, kF6 = 0x67;
constexpr uint8_t kF7 = 0x68, kF8 = 0x69, kF9 = 0x6A, kF10 = 0x6B;
// The codes the BIOS reports for f1-f10 under SHIFT (0x82-0x8B) and CTRL
// (0x92-0x9B).
constexpr uint8_t shifted_f(int n) { return uint8_t(kF1 + 0x20 + n - 1); }
constexpr uint8_t ctrl_f(int n) { return uint8_t(kF1 + 0x30 + n - 1); }
}  // namespace scan

struct KeyData {
  uint8_t scan = 0;  // as the BIOS reports it (SHIFT+f1 is 0x82, CTRL+f1 0x92)
  uint8_t code = 0;  // character code; cursor keys give 0Bh up, 0Ah down, 08h left, 0Ch right
};

// PC-98 key names ("esc", "a", "f1", "rollup", "kp7", ...) to scan codes.
std::optional<uint8_t> scan_code_of(const std::string& name);
// The character code and BIOS scan code a key gives under a shift state.
KeyData key_data_for(uint8_t scan, int shift);

class Keyboard {
 public:
  static constexpr int kBufferSize = 16;
  static constexpr int kRepeatDelayMs = 500;
  static constexpr int kRepeatPeriodMs = 40;

  // BIOS service 01h: the scan code of the next key without taking it; 0 when
  // the buffer is empty. A key still held down counts as waiting, so a held
  // key keeps being seen between the buffer's typematic entries. Keys that
  // belong to the console (below) are not seen here.
  int peek_scan();
  // The own scan code of the key peek_scan would show (ESC too, whose scan
  // code is 0); -1 when none. Unlike the console's key test it claims nothing.
  int peek_raw();
  int shift_state();  // BIOS service 02h
  void reset();       // BIOS service 03h: empties the buffer
  void flush() { reset(); }  // DOS function 0Ch

  // The console's key test and key read, as dialogs use them. A key a dialog
  // tested or read is the dialog's: while it stays down, neither it nor its
  // repeats reach peek_scan, so the key that answers a dialog never also
  // runs as an editor command.
  bool has_key();
  KeyData read();  // takes the oldest key; {0,0} when none
  // Keys the console has tested or read so far.
  uint64_t console_takes();

  // Host side. Modifier scan codes (0x70-0x74) change the shift state.
  void press(uint8_t scan_code, uint64_t now_us);
  void release(uint8_t scan_code, uint64_t now_us);
  // Adds typematic repeats of the held key that are due by now_us.
  void update(uint64_t now_us);
  // Earliest time a typematic repeat is due, if a key is held.
  std::optional<uint64_t> next_repeat_us();
  void clear_all();  // buffer, held keys and shift state (tests)

 private:
  struct Entry {
    KeyData data;
    uint8_t raw = 0;           // the key's own scan code, without shifts
    bool for_console = false;  // tested by a dialog, or a repeat of a key it took
  };
  void push_locked(uint8_t scan_code);
  void take_locked(const Entry& e);
  std::mutex mutex_;
  std::deque<Entry> buffer_;
  int shift_ = 0;
  int held_ = -1;  // the last non-modifier key pressed and still down
  bool held_taken_ = false;  // the console took the held key
  uint64_t next_repeat_ = 0;
  uint64_t takes_ = 0;
};

Keyboard& keyboard();

}  // namespace stepstaff::platform
