#include "tools/event_rows.h"

#include <cstdio>

#include "score/shown_text.h"
#include "song/record.h"

namespace stepstaff {

namespace {

constexpr int kDataRows = 3;
constexpr int kExclusiveShown = 21;

std::string format(const char* fmt, auto... args) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, args...);
  return buf;
}

// Where an exclusive or meta record's data starts: after a one- or
// two-byte length.
int data_offset(const uint8_t* curd) {
  int length_at = curd[0] == 0xFF ? 2 : 1;
  return length_at + (byte_of(curd) < 128 ? 1 : 2);
}

bool is_text(const uint8_t* curd) { return curd[0] == 0xFF && curd[1] < 8; }
bool is_exclusive(const uint8_t* curd) { return curd[0] == 0xF0 || curd[0] == 0xF7; }

std::string exclusive_text(const uint8_t* curd) {
  const uint8_t* data = curd + data_offset(curd);
  int n = byte_of(curd);
  std::string out;
  for (int i = 0; i < n && i < kExclusiveShown && data[i] != 0xF7; ++i) {
    if (i % 7 != 0) out += ' ';
    else if (i > 0) out.resize(static_cast<size_t>(i / 7 * kListWidth), ' ');
    out += format("%02x", data[i]);
  }
  return out;
}

const char* controller_label(int number) {
  switch (number) {
    case 1: return "Modulation depth    ";
    case 2: return "Breth control       ";
    case 4: return "Foot control        ";
    case 5: return "Portament time      ";
    case 6: return "Data entry          ";
    case 7: return "Main volume         ";
    case 8: return "Ballance control    ";
    case 10: return "Panpot              ";
    case 11: return "Expression          ";
    case 64: return "Hold                ";
    case 65: return "Portament           ";
    case 66: return "Sostenueto          ";
    case 67: return "Soft pedal          ";
    case 69: return "Hold 2              ";
    default: return "Ctrl change";
  }
}

std::string meta_label(const uint8_t* curd) {
  int type = curd[1];
  if (type < 8) return "Text                ";
  switch (type) {
    case 0x51: return format("Tempo =%3d       ", tempo_bpm(curd));
    case 0x54: return "Smpte               ";
    case 0x58: return "Beat                ";
    case 0x59: return "Code                ";
    default: return "";
  }
}

}  // namespace

std::string record_row(const uint8_t* p) {
  int b = p[0];
  long st = st_of(p);
  std::string row;
  if (b <= 0x80)
    row = format("%4d%4d%6u%6ld", b, p[1], gt_of(p), st);
  else if (b == kEndOfTrack)
    row = format("%4x EOT           ", b);
  else if (b >= 0xC0 && b < 0xE0)
    row = format("%4x%4d   ---%6ld", b, p[1], st);
  else if (b < 0xF0 || b == 0xF4 || b == 0xF5)
    row = format("%4x%4d%6d%6ld", b, p[1], p[2], st);
  else
    row = format("%4x%4x%6d%6ld", b, p[1], p[2], st);
  if (row.size() > kListWidth) row.resize(kListWidth);
  return row;
}

int field_column(int item) {
  static const int kColumns[4] = {1, 5, 9, 15};
  return kColumns[item & 3];
}

std::string field_text(const uint8_t* p, int item) {
  int b = p[0];
  if (b == kEndOfTrack) {
    static const int kWidths[4] = {4, 4, 6, 6};
    return record_row(p).substr(static_cast<size_t>(field_column(item) - 1), kWidths[item & 3]);
  }
  switch (item & 3) {
    case kItemNote: return format(b > 0x80 ? "%4x" : "%4d", b);
    case kItemVel: return format(b > 0xEF ? "%4x" : "%4d", p[1]);
    case kItemGt:
      if (b <= 0x80) return format("%6u", gt_of(p));
      if (b < 0xC0 || b >= 0xE0) return format("%6d", p[2]);
      return "   ---";
    default: {
      std::string s = format("%6ld", st_of(p));
      if (s.size() > 6) s.resize(6);
      return s;
    }
  }
}

std::string kind_label(const uint8_t* p) {
  int b = p[0];
  if (b <= 0x80) return "Note                ";
  if (b < 0xB0) return "Key pressure        ";
  if (b < 0xC0) return controller_label(p[1]);
  if (b < 0xD0) return "Prog change         ";
  if (b < 0xE0) return "Ch  pressure        ";
  if (b < 0xF0) return "Pitch bender        ";
  if (is_exclusive(p)) return "Exclusive           ";
  if (b == 0xF4 || b == 0xF5) return "Repeat              ";
  if (b == 0xFF) return meta_label(p);
  return "           ";
}

std::string data_text(const uint8_t* p) {
  if (is_exclusive(p)) return exclusive_text(p);
  if (!is_text(p)) return "";
  return shown_text(reinterpret_cast<const char*>(p + data_offset(p)),
                    static_cast<size_t>(byte_of(p)), kDataRows * kListWidth);
}

int tempo_bpm(const uint8_t* p) {
  if (byte_of(p) < 3) return 0;
  const uint8_t* t = p + data_offset(p);
  long us = (long{t[0]} << 16) | (long{t[1]} << 8) | t[2];
  return us == 0 ? 0 : static_cast<int>(60000000L / us);
}

}  // namespace stepstaff
