#include "score/accidentals.h"

#include <cstring>

namespace stepstaff {

namespace {

constexpr int kEnd = 255;

constexpr int16_t dnk(int i) {
  constexpr int16_t kStep[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
  return static_cast<int16_t>(7 * (i / 12) + kStep[i % 12]);
}

struct KeyLists {
  int sh[6], fl[6], dn[6], nt[6];  // pitch classes, each list ending in -1
};

// Pitch classes of each list for the eleven key signatures.
constexpr KeyLists kKeys[11] = {
    {{1, 3, 6, 8, 10, -1}, {-1}, {-1}, {-1}},
    {{1, 3, 8, 10, -1}, {-1}, {-1}, {5, -1}},
    {{3, 8, 10, -1}, {-1}, {-1}, {5, 0, -1}},
    {{3, 10, -1}, {-1}, {-1}, {5, 0, 7, -1}},
    {{10, -1}, {-1}, {-1}, {5, 0, 7, 2, -1}},
    {{-1}, {-1}, {-1}, {5, 0, 7, 2, 9, -1}},
    {{-1}, {1, 3, 6, 8, -1}, {10, -1}, {11, -1}},
    {{-1}, {1, 6, 8, -1}, {10, 3, -1}, {11, 4, -1}},
    {{-1}, {1, 6, -1}, {10, 3, 8, -1}, {11, 4, 9, -1}},
    {{-1}, {6, -1}, {10, 3, 8, 1, -1}, {11, 4, 9, 2, -1}},
    {{-1}, {-1}, {10, 3, 8, 1, 6, -1}, {11, 4, 9, 2, 7, -1}},
};

void fill_list(int16_t* list, const int* classes) {
  int n = 0;
  for (int octave = 0; octave < 10; ++octave)
    for (const int* p = classes; *p >= 0; ++p) list[n++] = static_cast<int16_t>(octave * 12 + *p);
  list[n] = kEnd;
}

bool in_list(const int16_t* list, int note) {
  for (int i = 0; i < 51 && list[i] != kEnd; ++i)
    if (list[i] == note) return true;
  return false;
}

constexpr uint8_t natural_index(int pos) {
  constexpr uint8_t kLetter[7] = {0, 2, 4, 5, 7, 9, 11};
  return static_cast<uint8_t>(12 * (pos / 7) + kLetter[pos % 7]);
}

}  // namespace

const int16_t Dnk_code[62] = {
#define D(i) dnk(i)
    D(0),  D(1),  D(2),  D(3),  D(4),  D(5),  D(6),  D(7),  D(8),  D(9),  D(10),
    D(11), D(12), D(13), D(14), D(15), D(16), D(17), D(18), D(19), D(20), D(21),
    D(22), D(23), D(24), D(25), D(26), D(27), D(28), D(29), D(30), D(31), D(32),
    D(33), D(34), D(35), D(36), D(37), D(38), D(39), D(40), D(41), D(42), D(43),
    D(44), D(45), D(46), D(47), D(48), D(49), D(50), D(51), D(52), D(53), D(54),
    D(55), D(56), D(57), D(58), D(59), D(60),
    // Index 61 would be C sharp above the top C: it shares the top position.
    35,
#undef D
};

int16_t Sh[51];
int16_t Fl[51];
int16_t Dn[51];
int16_t Nt[51];

const uint8_t ONK_code[37] = {
#define N(p) natural_index(p)
    N(0),  N(1),  N(2),  N(3),  N(4),  N(5),  N(6),  N(7),  N(8),  N(9),  N(10), N(11),
    N(12), N(13), N(14), N(15), N(16), N(17), N(18), N(19), N(20), N(21), N(22), N(23),
    N(24), N(25), N(26), N(27), N(28), N(29), N(30), N(31), N(32), N(33), N(34), N(35),
    255,
#undef N
};

uint8_t Onk_code[37];

void hanon_table(int chord) {
  if (chord < 1 || chord > 11) return;
  const KeyLists& k = kKeys[chord - 1];
  fill_list(Sh, k.sh);
  fill_list(Fl, k.fl);
  fill_list(Dn, k.dn);
  fill_list(Nt, k.nt);
}

int hanon(uint8_t onk) {
  if (in_list(Sh, onk)) return kSharp;
  if (in_list(Fl, onk)) return kFlat;
  if (in_list(Nt, onk)) return kNatural;
  if (in_list(Dn, onk)) return kRaised;
  return kPlain;
}

void onk_table(int chord) {
  std::memcpy(Onk_code, ONK_code, sizeof Onk_code);
  // Letters the signature raises (F C G D A) or lowers (B E A D G), in order.
  static const int kSharpLetters[5] = {3, 0, 4, 1, 5};
  static const int kFlatLetters[5] = {6, 2, 5, 1, 4};
  int count = 0, delta = 0;
  const int* letters = nullptr;
  if (chord >= 2 && chord <= 6) {
    count = chord - 1, delta = 1, letters = kSharpLetters;
  } else if (chord >= 7 && chord <= 11) {
    count = chord - 6, delta = -1, letters = kFlatLetters;
  }
  // The top C (entry 35) is left as it is.
  for (int o = 0; o < 5; ++o)
    for (int i = 0; i < count; ++i) Onk_code[7 * o + letters[i]] += delta;
}

void reset_accidentals() {
  std::memset(Sh, 0, sizeof Sh);
  std::memset(Fl, 0, sizeof Fl);
  std::memset(Dn, 0, sizeof Dn);
  std::memset(Nt, 0, sizeof Nt);
  std::memcpy(Onk_code, ONK_code, sizeof Onk_code);
}

}  // namespace stepstaff
