#include "screen/gdriver.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "platform/display.h"

namespace stepstaff::test {
namespace {

using Pixels = std::set<std::pair<int, int>>;
namespace pf = platform;

class GdriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GMODE();
    GBACKCOLOR(0);
    GCLEAR();
  }
  static Pixels lit() {
    Pixels out;
    for (int y = 0; y < pf::kScreenHeight; ++y)
      for (int x = 0; x < pf::kScreenWidth; ++x)
        if (pf::display().pixel(x, y)) out.insert({x, y});
    return out;
  }
  static Pixels rect(int x1, int y1, int x2, int y2) {
    Pixels out;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) out.insert({x, y});
    return out;
  }
  static std::vector<uint8_t> plane_copy() {
    const uint8_t* p = pf::display().plane();
    return {p, p + pf::kScreenWidth * pf::kScreenHeight};
  }
  static void pattern(int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) GPSET(x, y, (x * 7 + y * 3) % 16);
  }
  static std::vector<uint8_t> image_buffer(int x1, int y1, int x2, int y2) {
    size_t need = size_t((x2 - x1 + 8) / 8) * (y2 - y1 + 1) * 4 + 4;
    std::vector<uint8_t> buf(need + 2);
    buf[0] = uint8_t(need);
    buf[1] = uint8_t(need >> 8);
    return buf;
  }
};

struct Shape {
  const char* name;
  std::function<void()> draw;
  Pixels expected;
};

Pixels join(std::initializer_list<Pixels> parts) {
  Pixels out;
  for (const auto& p : parts) out.insert(p.begin(), p.end());
  return out;
}

TEST_F(GdriverTest, ShapesLightExactlyTheirPixels) {
  auto r = rect;
  const Shape shapes[] = {
      {"horizontal line", [] { GLINE(10, 5, 14, 5); }, r(10, 5, 14, 5)},
      {"reversed horizontal", [] { GLINE(14, 5, 10, 5); }, r(10, 5, 14, 5)},
      {"vertical line", [] { GLINE(3, 2, 3, 6); }, r(3, 2, 3, 6)},
      {"one point", [] { GLINE(8, 8, 8, 8); }, {{8, 8}}},
      {"diagonal", [] { GLINE(0, 0, 3, 3); }, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {"shallow", [] { GLINE(0, 0, 4, 2); }, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {"steep", [] { GLINE(0, 0, 1, 3); }, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
      {"up and left", [] { GLINE(6, 6, 0, 3); },
       {{6, 6}, {5, 5}, {4, 5}, {3, 4}, {2, 4}, {1, 3}, {0, 3}}},
      {"relative lines", [] { GMOVE(5, 5); GLINEREL(2, 0); GLINEREL(0, 2); },
       join({r(5, 5, 7, 5), r(7, 5, 7, 7)})},
      {"moved then relative", [] { GMOVE(1, 1); GMOVEREL(2, 2); GLINEREL(1, 0); }, r(3, 3, 4, 3)},
      {"bar", [] { GBAR(2, 3, 4, 5); }, r(2, 3, 4, 5)},
      {"bar corners swapped", [] { GBAR(4, 5, 2, 3); }, r(2, 3, 4, 5)},
      {"point", [] { GPSET(7, 8, 9); }, {{7, 8}}},
      {"viewport origin", [] { GVIEWPORT(100, 50, 200, 150); GLINE(0, 0, 2, 0); }, r(100, 50, 102, 50)},
      {"viewport does not clip", [] { GVIEWPORT(10, 10, 19, 19); GBAR(0, 0, 20, 0); }, r(10, 10, 30, 10)},
      {"clear fills the viewport", [] { GVIEWPORT(10, 10, 19, 19); GBACKCOLOR(5); GCLEAR(); },
       r(10, 10, 19, 19)},
      {"bar off the top left", [] { GBAR(-5, -5, 1, 1); }, r(0, 0, 1, 1)},
      {"bar off the bottom right", [] { GBAR(630, 390, 700, 500); }, r(630, 390, 639, 399)},
      {"line entering the plane", [] { GLINE(-10, 0, 2, 0); }, r(0, 0, 2, 0)},
      {"line leaving at the bottom", [] { GLINE(639, 395, 639, 1000); }, r(639, 395, 639, 399)},
      {"far-off line", [] { GLINE(INT_MIN, INT_MIN, INT_MIN + 5, INT_MAX); }, {}},
      {"far-off origin", [] { GVIEWPORT(INT_MAX - 5, 0, INT_MAX, 10); GBAR(0, 0, 100, 10); GPSET(3, 3, 1); }, {}},
      {"point off the plane", [] { GPSET(640, 0, 3); GPSET(0, -1, 3); }, {}},
  };
  for (const Shape& s : shapes) {
    SetUp();
    s.draw();
    EXPECT_EQ(lit(), s.expected) << s.name;
  }
}

TEST_F(GdriverTest, ColoursAndTheirStartValues) {
  GLINE(0, 0, 0, 0);
  GBAR(1, 0, 1, 0);
  EXPECT_EQ(pf::display().pixel(0, 0), 1);
  EXPECT_EQ(pf::display().pixel(1, 0), 2);
  GLINECOLOR(9);
  GFILLCOLOR(12);
  GLINE(0, 1, 0, 1);
  GBAR(1, 1, 1, 1);
  EXPECT_EQ(pf::display().pixel(0, 1), 9);
  EXPECT_EQ(pf::display().pixel(1, 1), 12);
  GVIEWPORT(5, 6, 7, 8);
  GMODE();  // back to the start state
  viewporttype vp;
  GVIEWSETTING(&vp);
  EXPECT_EQ(vp.left, 0);
  EXPECT_EQ(vp.top, 0);
  EXPECT_EQ(vp.right, 639);
  EXPECT_EQ(vp.bottom, 399);
  GLINE(2, 2, 2, 2);
  GBAR(3, 2, 3, 2);
  EXPECT_EQ(pf::display().pixel(2, 2), 1);
  EXPECT_EQ(pf::display().pixel(3, 2), 2);
}

TEST_F(GdriverTest, ImageRoundTripsAtAnyAlignment) {
  struct Case { int x1, y1, x2, y2, to_x, to_y; };
  const Case cases[] = {{0, 0, 0, 0, 5, 5}, {3, 2, 15, 8, 40, 30}, {8, 8, 23, 9, 1, 100},
                        {600, 390, 639, 399, 0, 0}};
  for (const Case& c : cases) {
    SetUp();
    pattern(c.x1, c.y1, c.x2, c.y2);
    auto buf = image_buffer(c.x1, c.y1, c.x2, c.y2);
    GGETIMAGE(c.x1, c.y1, c.x2, c.y2, buf.data());
    GPUTIMAGE(c.to_x, c.to_y, buf.data(), kPutReplace);
    for (int y = c.y1; y <= c.y2; ++y)
      for (int x = c.x1; x <= c.x2; ++x)
        ASSERT_EQ(pf::display().pixel(x - c.x1 + c.to_x, y - c.y1 + c.to_y), pf::display().pixel(x, y))
            << x << "," << y;
  }
}

TEST_F(GdriverTest, ExclusiveOrPutTwiceRestoresTheScreen) {
  pattern(0, 0, 30, 20);
  auto buf = image_buffer(0, 0, 30, 20);
  GGETIMAGE(0, 0, 30, 20, buf.data());
  pattern(10, 10, 60, 40);
  GFILLCOLOR(5);
  GBAR(20, 5, 50, 12);
  auto before = plane_copy();
  GPUTIMAGE(15, 8, buf.data(), kPutXor);
  EXPECT_NE(plane_copy(), before);
  EXPECT_EQ(pf::display().pixel(16, 8), before[8 * 640 + 16] ^ 7);  // image pixel (1, 0) is 7
  GPUTIMAGE(15, 8, buf.data(), kPutXor);
  EXPECT_EQ(plane_copy(), before);
}

TEST_F(GdriverTest, ImageOutsideThePlaneReadsBackgroundAndDropsOffPlanePixels) {
  GFILLCOLOR(3);
  GBAR(0, 0, 3, 3);
  auto buf = image_buffer(-4, -4, 3, 3);
  GGETIMAGE(-4, -4, 3, 3, buf.data());
  SetUp();
  GPUTIMAGE(-4, -4, buf.data(), kPutReplace);
  EXPECT_EQ(lit(), rect(0, 0, 3, 3));
}

TEST_F(GdriverTest, NeverReadsOrWritesPastTheCapacity) {
  pattern(0, 0, 15, 3);
  auto exact = image_buffer(0, 0, 15, 3);
  size_t need = exact.size() - 2;
  // One byte short: the get leaves the buffer an empty image, the put draws nothing.
  std::vector<uint8_t> shorter(need - 1 + 2 + 16, 0xAA);
  shorter[0] = uint8_t(need - 1);
  shorter[1] = uint8_t((need - 1) >> 8);
  GGETIMAGE(0, 0, 15, 3, shorter.data());
  for (size_t i = need + 1; i < shorter.size(); ++i) ASSERT_EQ(shorter[i], 0xAA) << i;
  auto before = plane_copy();
  GPUTIMAGE(100, 100, shorter.data(), kPutReplace);
  EXPECT_EQ(plane_copy(), before);
  // A header that claims more than the capacity holds is not drawn.
  GGETIMAGE(0, 0, 15, 3, exact.data());
  exact[4] = 200;  // height 200 rows
  GPUTIMAGE(100, 100, exact.data(), kPutReplace);
  EXPECT_EQ(plane_copy(), before);
  // Capacities too small for a header, and no buffer at all.
  std::vector<uint8_t> tiny = {3, 0, 0xAA, 0xAA, 0xAA};
  GGETIMAGE(0, 0, 0, 0, tiny.data());
  EXPECT_EQ(tiny, (std::vector<uint8_t>{3, 0, 0xAA, 0xAA, 0xAA}));
  GPUTIMAGE(0, 0, tiny.data(), kPutReplace);
  GGETIMAGE(0, 0, 1, 1, nullptr);
  GPUTIMAGE(0, 0, nullptr, kPutXor);
  EXPECT_EQ(plane_copy(), before);
}

TEST_F(GdriverTest, PaletteAndPlaneSwitch) {
  GPALETTE(9, 1, 2, 3);
  EXPECT_EQ(pf::display().palette[9].r, 1);
  EXPECT_EQ(pf::display().palette[9].g, 2);
  EXPECT_EQ(pf::display().palette[9].b, 3);
  GPALETTE(9, -1, 16, 15);  // levels stay in 0-15
  EXPECT_EQ(pf::display().palette[9].r, 0);
  EXPECT_EQ(pf::display().palette[9].g, 15);
  auto palette = pf::display().palette;
  GPALETTE(16, 1, 1, 1);
  GPALETTE(-1, 1, 1, 1);
  for (int n = 0; n < 16; ++n) {
    EXPECT_EQ(pf::display().palette[n].r, palette[n].r) << n;
    EXPECT_EQ(pf::display().palette[n].g, palette[n].g) << n;
    EXPECT_EQ(pf::display().palette[n].b, palette[n].b) << n;
  }
  GONOFF(2);
  EXPECT_FALSE(pf::display().graphics_on);
  GONOFF(1);  // not a switch value
  EXPECT_FALSE(pf::display().graphics_on);
  GONOFF(0);
  EXPECT_TRUE(pf::display().graphics_on);
}

TEST_F(GdriverTest, DrawingTouchesTheDisplay) {
  auto g = pf::display().generation();
  GBAR(0, 0, 3, 3);
  EXPECT_GT(pf::display().generation(), g);
  g = pf::display().generation();
  GPALETTE(1, 1, 1, 1);
  EXPECT_GT(pf::display().generation(), g);
}

}  // namespace
}  // namespace stepstaff::test
