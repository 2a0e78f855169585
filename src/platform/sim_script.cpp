// The simulated machine's script: one command a line, each scheduled at the
// script clock, which then moves on by the command's own duration. The whole
// script is read before the program starts, so a bad line stops the run
// before anything happens.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"
#include "platform/sim_machine.h"

namespace stepstaff::platform {

namespace {

constexpr uint64_t kKeyHoldMs = 50, kKeyGapMs = 250;
constexpr uint64_t kClickHoldMs = 30, kClickGapMs = 250;

struct KeyCombo {
  std::vector<uint8_t> modifiers;
  uint8_t scan = 0;
};

std::vector<std::string> split_words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// "ctrl+shift+f1": modifiers joined by '+', then the key ("kp+" is a key).
bool parse_combo(const std::string& text, KeyCombo* out) {
  std::string rest = text;
  for (;;) {
    if (auto s = scan_code_of(rest)) {
      out->scan = *s;
      return true;
    }
    size_t plus = rest.find('+');
    if (plus == std::string::npos || plus == 0) return false;
    auto mod = scan_code_of(rest.substr(0, plus));
    if (!mod || *mod < scan::kShiftKey || *mod > scan::kCtrlKey) return false;
    out->modifiers.push_back(*mod);
    rest = rest.substr(plus + 1);
  }
}

bool parse_uint(const std::string& s, uint64_t* v) {
  if (s.empty() || s.size() > 12) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  *v = std::strtoull(s.c_str(), nullptr, 10);
  return true;
}

// Milliseconds with up to three decimals ("20.833"), as microseconds.
bool parse_ms(const std::string& s, uint64_t* us) {
  const size_t dot = s.find('.');
  uint64_t whole = 0, part = 0;
  if (!parse_uint(s.substr(0, dot), &whole)) return false;
  if (dot != std::string::npos) {
    std::string frac = s.substr(dot + 1);
    if (frac.empty() || frac.size() > 3 || !parse_uint(frac, &part)) return false;
    for (size_t n = frac.size(); n < 3; ++n) part *= 10;
  }
  *us = whole * 1000 + part;
  return true;
}

bool parse_int(const std::string& s, int* v) {
  uint64_t u;
  bool neg = !s.empty() && s[0] == '-';
  if (!parse_uint(neg ? s.substr(1) : s, &u) || u > 100000) return false;
  *v = neg ? -int(u) : int(u);
  return true;
}

bool parse_hex_byte(const std::string& s, uint8_t* v) {
  if (s.size() != 2 || !std::isxdigit(static_cast<unsigned char>(s[0])) ||
      !std::isxdigit(static_cast<unsigned char>(s[1])))
    return false;
  *v = uint8_t(std::strtoul(s.c_str(), nullptr, 16));
  return true;
}

// The key (and whether SHIFT is needed) that types an ASCII character.
bool key_for_char(char c, KeyCombo* out) {
  for (int shifted = 0; shifted < 2; ++shifted) {
    for (int s = 0; s <= 0x34; ++s) {
      if (key_data_for(uint8_t(s), shifted ? shift_bits::kShift : 0).code == uint8_t(c)) {
        out->scan = uint8_t(s);
        if (shifted) out->modifiers = {scan::kShiftKey};
        return true;
      }
    }
  }
  return false;
}

class ScriptReader {
 public:
  ScriptReader(SimMachine& m, std::string base_dir, uint64_t start_us, bool end_run)
      : m_(m), base_(std::move(base_dir)), clock_us_(start_us), end_run_(end_run) {}

  bool read(const std::string& text, std::string* error) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      ++line_no_;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!command(line)) {
        *error = "script line " + std::to_string(line_no_) + ": " + problem_;
        return false;
      }
    }
    if (end_run_) m_.schedule(clock_us_, [this_m = &m_] { this_m->finish_script(); });
    return true;
  }

 private:
  bool fail(const std::string& why) {
    problem_ = why;
    return false;
  }

  bool command(const std::string& line) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') return true;
    // Only spaces and tabs separate words; any other control byte (a vertical
    // tab, a form feed, a carriage return inside the line) makes the line bad.
    for (char c : line) {
      auto u = static_cast<unsigned char>(c);
      if ((u < 0x20 && c != '\t') || u == 0x7F) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", u);
        return fail(std::string("control character ") + hex + " in the line");
      }
    }
    std::string body = line.substr(start);
    std::vector<std::string> w = split_words(body);
    if (w.empty()) return fail("no command");
    const std::string& cmd = w[0];
    if (cmd == "type") return type(body);
    if (cmd == "key") return key(w);
    if (cmd == "down" || cmd == "up") return hold(w);
    if (cmd == "midi") return midi(w);
    if (cmd == "wait") return wait(w);
    if (cmd == "mouse") return mouse(w);
    if (cmd == "press" || cmd == "release") return button(w);
    if (cmd == "click") return click(w);
    if (cmd == "shot" || cmd == "text" || cmd == "midiout" || cmd == "audio") return capture(cmd, body);
    if (cmd == "close") {
      if (w.size() != 1) return fail("'close' takes no arguments");
      m_.schedule(clock_us_, [] { window_closed(); });
      return true;
    }
    if (cmd == "signal") return signal(w);
    if (cmd == "quit") {
      if (w.size() != 1) return fail("'quit' takes no arguments");
      m_.schedule(clock_us_, [this_m = &m_] { this_m->finish_script(); });
      return true;
    }
    return fail("unknown command '" + cmd + "'");
  }

  // A signal from outside, as a user's kill or a closed terminal sends it.
  bool signal(const std::vector<std::string>& w) {
    static const std::pair<const char*, int> kSignals[] = {
        {"term", SIGTERM}, {"int", SIGINT}, {"hup", SIGHUP}, {"kill", SIGKILL}};
    if (w.size() == 2)
      for (const auto& [name, sig] : kSignals)
        if (w[1] == name) {
          m_.schedule(clock_us_, [sig = sig] { std::raise(sig); });
          return true;
        }
    return fail("'signal' needs term, int, hup or kill");
  }

  void tap(const KeyCombo& k) {
    m_.schedule_key(clock_us_, k.scan, k.modifiers, int(kKeyHoldMs));
    clock_us_ += (kKeyHoldMs + kKeyGapMs) * 1000;
  }

  bool key(const std::vector<std::string>& w) {
    if (w.size() != 2) return fail("'key' needs one key name");
    KeyCombo k;
    if (!parse_combo(w[1], &k)) return fail("unknown key '" + w[1] + "'");
    tap(k);
    return true;
  }

  bool hold(const std::vector<std::string>& w) {
    if (w.size() != 2) return fail("'" + w[0] + "' needs one key name");
    auto s = scan_code_of(w[1]);
    if (!s) return fail("unknown key '" + w[1] + "'");
    bool down = w[0] == "down";
    uint8_t code = *s;
    m_.schedule(clock_us_, [this_m = &m_, code, down] {
      down ? this_m->key_down(code) : this_m->key_up(code);
    });
    return true;
  }

  bool type(const std::string& body) {
    if (body.size() < 6 || body[4] != ' ') return fail("'type' needs text");
    std::vector<KeyCombo> keys;
    const std::string text = body.substr(5);
    for (size_t i = 0; i < text.size(); ++i) {
      KeyCombo k;
      char c = text[i];
      if (c == '\\') {
        if (++i == text.size()) return fail("'\\' at the end of the text");
        switch (text[i]) {
          case 'r': k.scan = scan::kEnter; break;
          case 'e': k.scan = scan::kEsc; break;
          case 'b': k.scan = scan::kBs; break;
          case '\\': key_for_char('\\', &k); break;
          default: return fail(std::string("unknown escape '\\") + text[i] + "'");
        }
      } else if (static_cast<unsigned char>(c) >= 0x80 || !key_for_char(c, &k)) {
        return fail(std::string("no key types '") + c + "'");
      }
      keys.push_back(k);
    }
    for (const KeyCombo& k : keys) tap(k);
    return true;
  }

  bool midi(const std::vector<std::string>& w) {
    if (w.size() < 2) return fail("'midi' needs bytes");
    std::vector<uint8_t> bytes;
    for (size_t i = 1; i < w.size(); ++i) {
      uint8_t b;
      if (!parse_hex_byte(w[i], &b)) return fail("'" + w[i] + "' is not a hex byte");
      bytes.push_back(b);
    }
    m_.schedule(clock_us_, [this_m = &m_, bytes] { this_m->inject_midi(bytes); });
    return true;
  }

  bool wait(const std::vector<std::string>& w) {
    uint64_t us;
    if (w.size() != 2 || !parse_ms(w[1], &us)) return fail("'wait' needs milliseconds");
    clock_us_ += us;
    return true;
  }

  bool mouse(const std::vector<std::string>& w) {
    int x, y;
    if (w.size() != 3 || !parse_int(w[1], &x) || !parse_int(w[2], &y))
      return fail("'mouse' needs X and Y");
    m_.schedule(clock_us_, [x, y] { pointer().host_move(x, y); });
    return true;
  }

  bool parse_side(const std::string& s, bool* left) {
    if (s != "left" && s != "right") return false;
    *left = s == "left";
    return true;
  }

  bool button(const std::vector<std::string>& w) {
    bool left;
    if (w.size() != 2 || !parse_side(w[1], &left)) return fail("'" + w[0] + "' needs left or right");
    bool pressed = w[0] == "press";
    m_.schedule(clock_us_, [left, pressed] { pointer().host_button(left, pressed); });
    return true;
  }

  bool click(const std::vector<std::string>& w) {
    bool left;
    int x, y;
    if (w.size() != 4 || !parse_side(w[1], &left) || !parse_int(w[2], &x) || !parse_int(w[3], &y))
      return fail("'click' needs left or right, X and Y");
    m_.schedule(clock_us_, [left, x, y] {
      pointer().host_move(x, y);
      pointer().host_button(left, true);
    });
    m_.schedule(clock_us_ + kClickHoldMs * 1000, [left] { pointer().host_button(left, false); });
    clock_us_ += (kClickHoldMs + kClickGapMs) * 1000;
    return true;
  }

  bool capture(const std::string& cmd, const std::string& body) {
    size_t at = body.find_first_not_of(" \t", cmd.size());
    size_t end = body.find_last_not_of(" \t");
    if (at == std::string::npos || at == cmd.size()) return fail("'" + cmd + "' needs a file name");
    std::string path = body.substr(at, end - at + 1);
    // The program may change directory; files land where the run started.
    if (path[0] != '/') path = base_ + "/" + path;
    int line = line_no_;
    m_.schedule(clock_us_, [this_m = &m_, cmd, path, line] {
      std::string error;
      bool ok = cmd == "shot"    ? this_m->write_png(path, &error)
                : cmd == "text"  ? this_m->write_text(path, &error)
                : cmd == "audio" ? this_m->write_audio(path, &error)
                                 : this_m->write_midi_log(path, &error);
      if (!ok) this_m->note_capture_failure("script line " + std::to_string(line) + ": " + error);
    });
    return true;
  }

  SimMachine& m_;
  std::string base_;
  uint64_t clock_us_ = 0;
  bool end_run_ = true;
  int line_no_ = 0;
  std::string problem_;
};

}  // namespace

bool SimMachine::load_script_text(const std::string& text, const std::string& base_dir,
                                  std::string* error) {
  script_mode_ = true;
  ScriptReader reader(*this, base_dir, 0, true);
  return reader.read(text, error);
}

bool SimMachine::schedule_script(const std::string& text, std::string* error) {
  ScriptReader reader(*this, current_dir(), now_us(), false);
  return reader.read(text, error);
}

bool SimMachine::schedule_keys(uint64_t at_us, const std::string& combo) {
  uint8_t scan;
  std::vector<uint8_t> mods;
  if (!parse_key_combo(combo, &scan, &mods)) return false;
  schedule_key(at_us, scan, mods, int(kKeyHoldMs));
  return true;
}

bool parse_key_combo(const std::string& text, uint8_t* scan, std::vector<uint8_t>* modifiers) {
  KeyCombo k;
  if (!parse_combo(text, &k)) return false;
  *scan = k.scan;
  *modifiers = k.modifiers;
  return true;
}

std::unique_ptr<Machine> make_sim_machine(const std::string& script_path, std::string* error) {
  auto m = std::make_unique<SimMachine>();
  if (const char* midi = std::getenv("STEPSTAFF_SIM_MIDI"); midi && std::strcmp(midi, "none") == 0)
    m->sim_board().set_present(false);
  if (script_path.empty()) return m;
  std::ifstream in(script_path, std::ios::binary);
  if (!in) {
    *error = "cannot read the script " + script_path + ": " + std::strerror(errno);
    return nullptr;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (!m->load_script_text(text.str(), current_dir(), error)) return nullptr;
  return m;
}

}  // namespace stepstaff::platform
