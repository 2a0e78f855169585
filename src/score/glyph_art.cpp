// The glyphs drawn as pictures: '#' is a pixel. The builder turns each
// picture into the point lists of the tables at start-up.
#include <cstring>
#include <initializer_list>
#include <vector>

#include "score/glyphs.h"

namespace stepstaff {

uint8_t Onpu[22][192];
uint8_t Kyuf[11][130];
uint8_t Stat[10][150];
int16_t Shs[49];
int16_t Fls[37];
int16_t Nts[45];
int16_t Qnt[246];
int16_t Pnt[86];

namespace {

struct Art {
  int col0, row0;  // where the picture's top-left character lies
  std::initializer_list<const char*> rows;
};

struct Point {
  int dx, dy;
};
using Points = std::vector<Point>;

void add(Points& out, const Art& art) {
  int r = art.row0;
  for (const char* row : art.rows) {
    for (int c = 0; row[c]; ++c)
      if (row[c] == '#') out.push_back({art.col0 + c, r});
    ++r;
  }
}

Points join(std::initializer_list<const Art*> parts) {
  Points out;
  for (const Art* a : parts) add(out, *a);
  return out;
}

// Note heads: rows 14-18, tilted as engraved heads are.
const Art kHeadFilledUp{0, 14, {
    "...####..",
    "..#######",
    ".########",
    ".#######.",
    "..#####..",
}};
const Art kHeadFilledDown{0, 14, {
    "...####..",
    "..######.",
    ".########",
    ".#######.",
    "..#####..",
}};
const Art kHeadHollowUp{0, 14, {
    "...####..",
    "..#....##",
    ".#......#",
    ".##....#.",
    "..#####..",
}};
const Art kHeadHollowDown{0, 14, {
    "...####..",
    "..#....#.",
    ".#......#",
    ".##....#.",
    "..#####..",
}};
const Art kHeadWhole{0, 14, {
    "...####..",
    "..#....#.",
    ".##....##",
    "..#....#.",
    "...###...",
}};
const Art kStemUp{8, 0, {"#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#"}};
const Art kStemDown{1, 19, {"#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#", "#"}};
const Art kDot{9, 17, {"##", "##"}};

// Flags hang from the top of an upward stem ...
const Art kFlag8Up{9, 0, {
    "#......",
    "##.....",
    "###....",
    ".###...",
    "..###..",
    "...###.",
    "....###",
    ".....##",
    ".....##",
    ".....##",
    ".....##",
    "....##.",
    "....##.",
    "...#...",
}};
const Art kFlag16Up{9, 0, {
    "#......",
    "##.....",
    "###....",
    ".###...",
    "#.###..",
    "##.###.",
    ".##.###",
    "..##.##",
    "...##.#",
    "....###",
    ".....##",
    ".....##",
    "....##.",
    "....#..",
    "...#...",
}};
const Art kFlag32Up{9, 0, {
    "##.....",
    "###....",
    ".##....",
    "#.##...",
    "##.##..",
    ".##.##.",
    "#.##.##",
    "##.##.#",
    ".##.##.",
    "..##.##",
    "...##.#",
    "....###",
    "....##.",
    "....#..",
    "...#...",
}};
// ... and rise from the lower end of a downward one.
const Art kFlag8Down{2, 19, {
    "...#...",
    "....##.",
    ".....#.",
    ".....##",
    ".....##",
    ".....##",
    ".....##",
    "....##.",
    "...##..",
    "..##...",
    ".##....",
    "##.....",
    "##.....",
    "##.....",
}};
const Art kFlag16Down{2, 19, {
    "...#...",
    "....#..",
    ".....#.",
    ".....##",
    "......#",
    ".....##",
    "....##.",
    "...#..#",
    "..#..#.",
    ".#..#..",
    "#..#...",
    "#.##...",
    "###....",
    "##.....",
}};
const Art kFlag32Down{2, 19, {
    "...#...",
    "....#..",
    ".....#.",
    "......#",
    ".....##",
    "....#.#",
    "...#.##",
    "..#.##.",
    ".#.##.#",
    "#.##.##",
    "#.#.##.",
    "##.##..",
    "#.##...",
    "##.....",
}};

void put_note(int entry, const Points& member, const Points& full) {
  uint8_t* e = Onpu[entry];
  e[0] = static_cast<uint8_t>(full.size());
  e[1] = static_cast<uint8_t>(member.size());
  for (size_t i = 0; i < full.size(); ++i) {
    e[2 + 2 * i] = static_cast<uint8_t>(full[i].dx);
    e[3 + 2 * i] = static_cast<uint8_t>(full[i].dy);
  }
}

void build_notes() {
  const Art* flags_up[10] = {nullptr, nullptr, nullptr, nullptr, nullptr,
                             &kFlag8Up, &kFlag8Up, &kFlag16Up, &kFlag16Up, &kFlag32Up};
  const Art* flags_down[10] = {nullptr, nullptr, nullptr, nullptr, nullptr,
                               &kFlag8Down, &kFlag8Down, &kFlag16Down, &kFlag16Down, &kFlag32Down};
  for (int onp = 0; onp < 10; ++onp) {
    bool dotted = onp == 1 || onp == 3 || onp == 5 || onp == 7;
    for (int down = 0; down < 2; ++down) {
      Points member;
      if (onp == 0) {
        member = join({&kHeadWhole});
      } else if (onp <= 2) {
        member = down ? join({&kHeadHollowDown, &kStemDown}) : join({&kHeadHollowUp, &kStemUp});
      } else {
        member = down ? join({&kHeadFilledDown, &kStemDown}) : join({&kHeadFilledUp, &kStemUp});
      }
      Points full = member;
      if (const Art* f = down ? flags_down[onp] : flags_up[onp]) add(full, *f);
      if (dotted) add(full, kDot);
      put_note(onp + 11 * down, member, full);
    }
  }
  // Entry 10 repeats the thirty-second; entry 21 stays empty.
  std::memcpy(Onpu[10], Onpu[9], sizeof Onpu[9]);
  std::memset(Onpu[21], 0, sizeof Onpu[21]);
}

// Rests, drawn from row 0 at the staff's rest line.
const Art kRestWhole[] = {{7, 7, {"####"}}, {7, 8, {"##..#"}}};
const Art kRestHalf{2, 4, {
    "....########....",
    "....########....",
    "....########....",
    "################",
    "################",
}};
const Art kRestQuarter{6, 3, {
    ".#...",
    "..#..",
    "..##.",
    "..###",
    ".###.",
    "###..",
    ".##..",
    "..##.",
    "...#.",
    "..#..",
    ".#...",
    "#....",
    "##...",
    ".##..",
}};
// A slanted stem from (12, 6) down to (8, 16) with hooks to its left.
const Art kRestStem{8, 6, {
    "....#",
    "....#",
    "...#.",
    "...#.",
    "...#.",
    "..#..",
    "..#..",
    ".#...",
    ".#...",
    ".#...",
    "#....",
}};
// Each hook is a small ball joined to the stem.
const Art kRestHook1{7, 6, {"##...", "#####"}};
const Art kRestHook2{6, 9, {"##...", "#####"}};
const Art kRestHook3{5, 12, {"##...", "####."}};
const Art kRestDotHalf{16, 11, {"##", "##"}};
const Art kRestDotQuarter{11, 16, {"##", "##"}};
const Art kRestDotShort{11, 14, {"##", "##"}};

void put_rest(int entry, const Points& p) {
  uint8_t* e = Kyuf[entry];
  e[0] = static_cast<uint8_t>(p.size());
  for (size_t i = 0; i < p.size(); ++i) {
    e[1 + 2 * i] = static_cast<uint8_t>(p[i].dx);
    e[2 + 2 * i] = static_cast<uint8_t>(p[i].dy);
  }
}

void build_rests() {
  put_rest(0, join({&kRestWhole[0], &kRestWhole[1]}));
  put_rest(1, join({&kRestHalf, &kRestDotHalf}));
  put_rest(2, join({&kRestHalf}));
  put_rest(3, join({&kRestQuarter, &kRestDotQuarter}));
  put_rest(4, join({&kRestQuarter}));
  put_rest(5, join({&kRestStem, &kRestHook1, &kRestDotShort}));
  put_rest(6, join({&kRestStem, &kRestHook1}));
  put_rest(7, join({&kRestStem, &kRestHook1, &kRestHook2, &kRestDotShort}));
  put_rest(8, join({&kRestStem, &kRestHook1, &kRestHook2}));
  put_rest(9, join({&kRestStem, &kRestHook1, &kRestHook2, &kRestHook3}));
  Points cross;
  for (int i = 0; i <= 10; ++i) {
    cross.push_back({3 + i, 5 + i});
    if (i != 5) cross.push_back({13 - i, 5 + i});
  }
  put_rest(10, cross);
}

// Capital letters 5 wide and 7 high for the control-record labels.
struct Letter {
  char ch;
  const char* rows[7];
};
const Letter kLetters[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
};

void add_letter(Points& out, char ch, int col0) {
  for (const Letter& l : kLetters) {
    if (l.ch != ch) continue;
    for (int r = 0; r < 7; ++r)
      for (int c = 0; c < 5; ++c)
        if (l.rows[r][c] == '#') out.push_back({col0 + c, r});
  }
}

void build_labels() {
  static const char* kWords[10] = {"KYPR", "CTRL", "PROG", "CHPR", "PITH",
                                   "EXCL", "TEXT", "TEMP", "BEAT", "CODE"};
  for (int i = 0; i < 10; ++i) {
    Points p;
    for (int k = 0; k < 4; ++k) add_letter(p, kWords[i][k], 6 * k);
    uint8_t* e = Stat[i];
    e[0] = static_cast<uint8_t>(p.size());
    for (size_t j = 0; j < p.size(); ++j) {
      e[1 + 2 * j] = static_cast<uint8_t>(p[j].dx);
      e[2 + 2 * j] = static_cast<uint8_t>(p[j].dy);
    }
  }
}

template <size_t N>
void put_sign(int16_t (&table)[N], const Points& p) {
  table[0] = static_cast<int16_t>(N);
  for (size_t i = 0; i < p.size() && 2 + 2 * i < N; ++i) {
    table[1 + 2 * i] = static_cast<int16_t>(p[i].dx);
    table[2 + 2 * i] = static_cast<int16_t>(p[i].dy);
  }
}

Points column(int x, int y0, int y1) {
  Points p;
  for (int y = y0; y <= y1; ++y) p.push_back({x, y});
  return p;
}

Points concat(std::initializer_list<Points> parts) {
  Points out;
  for (const Points& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

void build_signs() {
  put_sign(Shs, concat({column(2, 11, 18), column(5, 11, 18),
                        {{1, 14}, {3, 14}, {4, 13}, {6, 12}, {1, 17}, {3, 17}, {4, 16}, {6, 15}}}));
  put_sign(Fls, concat({column(2, 10, 18),
                        {{3, 14}, {4, 14}, {5, 14}, {6, 15}, {6, 16}, {6, 17}, {5, 18}, {4, 18}, {3, 18}}}));
  put_sign(Nts, concat({column(2, 11, 18),
                        {{3, 14}, {4, 13}, {5, 12}, {3, 18}, {4, 17}, {5, 16}},
                        column(6, 12, 19)}));
}

// Treble clef from two staff spaces above the staff to below it, its spiral
// round the G line (dy 23); bass clef with its head on the F line (dy 5).
const Art kTreble{0, -2, {
    "..........##....",
    ".........#..#...",
    ".........#..#...",
    ".........#..#...",
    ".........#.#....",
    ".........#.#....",
    ".........##.....",
    ".........##.....",
    "........##......",
    ".......##.#.....",
    "......##..#.....",
    ".....##...#.....",
    "....##....#.....",
    "...##.....#.....",
    "..##......#.....",
    ".#........#.....",
    ".#........#.....",
    "#.......#####...",
    "#......#..#..##.",
    "##....#...#...##",
    "##...#....#....#",
    "##...#....#....#",
    "##...#....#....#",
    "#.....#...#....#",
    ".#.....##.#...##",
    ".#........#..##.",
    "..#.......#.##..",
    "...##.....###...",
    "......######....",
    "..........#.....",
    "..........#.....",
    "..........#.....",
    "..........#.....",
    "..........#.....",
    "...###....#.....",
    "..#####...#.....",
    "...###...#......",
    "........#.......",
    "......##........",
}};
const Art kBass{1, -1, {
    "....####.........",
    "..##.....#.......",
    ".#........#......",
    "##..........#....",
    "###.........#....",
    "###.........##.##",
    ".#..........##.##",
    "............#....",
    "............#....",
    "...........#...##",
    "..........#....##",
    ".........#.......",
    "........#........",
    "......#..........",
    "....##...........",
    "..##.............",
}};

template <size_t N>
void put_clef(int16_t (&table)[N], const Art& art) {
  Points p;
  add(p, art);
  for (size_t i = 0; i < p.size() && 2 * i + 1 < N; ++i) {
    table[2 * i] = static_cast<int16_t>(p[i].dx);
    table[2 * i + 1] = static_cast<int16_t>(p[i].dy);
  }
}

const bool kBuilt = [] {
  build_notes();
  build_rests();
  build_labels();
  build_signs();
  put_clef(Qnt, kTreble);
  put_clef(Pnt, kBass);
  return true;
}();

}  // namespace

}  // namespace stepstaff
