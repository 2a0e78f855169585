// Where the test card puts each of its pieces; the program and its checks
// share these numbers.
#pragma once

namespace stepstaff::testcard {

// Sixteen palette swatches across the top, 40 x 32 pixels each.
constexpr int kSwatchWidth = 40, kSwatchHeight = 32;

// A border of lines around the drawing area.
constexpr int kBorderTop = 36, kBorderColor = 15;

// Lines: two diagonals, a horizontal and a vertical through the box.
constexpr int kLineLeft = 16, kLineTop = 48, kLineRight = 303, kLineBottom = 207;
constexpr int kDiagonalColor = 14, kHorizontalY = 128, kHorizontalColor = 13;
constexpr int kVerticalX = 160, kVerticalColor = 12;

// Two overlapping bars.
constexpr int kBar1[4] = {336, 48, 463, 111}, kBar1Color = 2;
constexpr int kBar2[4] = {400, 80, 527, 143}, kBar2Color = 4;

// A checkerboard of 8 x 8 squares, saved and put back by exclusive-or: twice
// over the bars (which must come back unchanged), once over a filled bar.
constexpr int kChecker[4] = {16, 224, 79, 287}, kCheckerA = 9, kCheckerB = 6;
constexpr int kXorTwiceX = 360, kXorTwiceY = 64;
constexpr int kXorOnce[4] = {96, 224, 159, 287}, kXorOnceColor = 5;

constexpr int checker_color(int dx, int dy) { return ((dx / 8 + dy / 8) % 2) ? kCheckerB : kCheckerA; }

// Text cells (1-based column, row).
constexpr int kTitleRow = 19;
constexpr int kColorsRow = 20;   // the eight text colours from column 3
constexpr int kReverseCol = 3, kReverseRow = 21;  // a reversed blank cell
constexpr int kWideCol = 20, kWideRow = 21;       // a full-width character
constexpr char32_t kWideChar = U'口';
constexpr int kMessageRow1 = 22, kMessageRow2 = 23, kMessageCol = 3;
constexpr const char* kMessage1 = "マウスドライバーが無いのでマウスは使用出来ません";
constexpr const char* kMessage2 = "ＭＩＤＩインターフェイスがありません";

}  // namespace stepstaff::testcard
