#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include <set>

#include "platform/keyboard.h"
#include "platform/sdl_keymap.h"

namespace stepstaff::test {
using namespace platform;
namespace {

struct Case {
  SDL_Scancode host;
  int pc98;  // -1: no PC-98 key
};

TEST(RealKeymap, HostKeysGiveThePc98KeyInTheSamePlace) {
  const Case cases[] = {
      {SDL_SCANCODE_ESCAPE, 0x00},        {SDL_SCANCODE_1, 0x01},
      {SDL_SCANCODE_0, 0x0A},             {SDL_SCANCODE_MINUS, 0x0B},
      {SDL_SCANCODE_EQUALS, 0x0C},        {SDL_SCANCODE_INTERNATIONAL3, 0x0D},
      {SDL_SCANCODE_BACKSPACE, 0x0E},     {SDL_SCANCODE_TAB, 0x0F},
      {SDL_SCANCODE_Q, 0x10},             {SDL_SCANCODE_P, 0x19},
      {SDL_SCANCODE_LEFTBRACKET, 0x1A},   {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
      {SDL_SCANCODE_RETURN, 0x1C},        {SDL_SCANCODE_KP_ENTER, 0x1C},
      {SDL_SCANCODE_A, 0x1D},             {SDL_SCANCODE_L, 0x25},
      {SDL_SCANCODE_SEMICOLON, 0x26},     {SDL_SCANCODE_APOSTROPHE, 0x27},
      {SDL_SCANCODE_BACKSLASH, 0x28},     {SDL_SCANCODE_NONUSHASH, 0x28},
      {SDL_SCANCODE_Z, 0x29},             {SDL_SCANCODE_SLASH, 0x32},
      {SDL_SCANCODE_INTERNATIONAL1, 0x33}, {SDL_SCANCODE_SPACE, 0x34},
      {SDL_SCANCODE_F12, 0x35},           {SDL_SCANCODE_INTERNATIONAL4, 0x35},
      {SDL_SCANCODE_PAGEDOWN, 0x36},      {SDL_SCANCODE_PAGEUP, 0x37},
      {SDL_SCANCODE_INSERT, 0x38},        {SDL_SCANCODE_DELETE, 0x39},
      {SDL_SCANCODE_UP, 0x3A},            {SDL_SCANCODE_LEFT, 0x3B},
      {SDL_SCANCODE_RIGHT, 0x3C},         {SDL_SCANCODE_DOWN, 0x3D},
      {SDL_SCANCODE_HOME, 0x3E},          {SDL_SCANCODE_END, 0x3F},
      {SDL_SCANCODE_KP_7, 0x42},          {SDL_SCANCODE_KP_9, 0x44},
      {SDL_SCANCODE_KP_4, 0x46},          {SDL_SCANCODE_KP_1, 0x4A},
      {SDL_SCANCODE_KP_3, 0x4C},          {SDL_SCANCODE_KP_0, 0x4E},
      {SDL_SCANCODE_KP_PERIOD, 0x50},     {SDL_SCANCODE_F11, 0x51},
      {SDL_SCANCODE_INTERNATIONAL5, 0x51}, {SDL_SCANCODE_PAUSE, 0x60},
      {SDL_SCANCODE_PRINTSCREEN, 0x61},   {SDL_SCANCODE_F1, 0x62},
      {SDL_SCANCODE_F10, 0x6B},           {SDL_SCANCODE_LSHIFT, 0x70},
      {SDL_SCANCODE_RSHIFT, 0x70},        {SDL_SCANCODE_CAPSLOCK, 0x71},
      {SDL_SCANCODE_SCROLLLOCK, 0x72},    {SDL_SCANCODE_INTERNATIONAL2, 0x72},
      {SDL_SCANCODE_LALT, 0x73},          {SDL_SCANCODE_RALT, 0x73},
      {SDL_SCANCODE_LCTRL, 0x74},         {SDL_SCANCODE_RCTRL, 0x74},
      {SDL_SCANCODE_LGUI, -1},            {SDL_SCANCODE_NUMLOCKCLEAR, -1},
      {SDL_SCANCODE_F13, -1},             {SDL_SCANCODE_UNKNOWN, -1},
  };
  for (const auto& c : cases) {
    auto got = pc98_scan_for(c.host);
    if (c.pc98 < 0)
      EXPECT_FALSE(got) << "scancode " << c.host;
    else
      EXPECT_EQ(got.value_or(0xFF), c.pc98) << "scancode " << c.host;
  }
}

TEST(RealKeymap, EveryMainRowAndKeypadKeyOfTheEditorIsReachable) {
  std::set<int> reachable;
  for (const auto& m : sdl_key_map()) reachable.insert(m.pc98);
  for (int code = 0x00; code <= 0x3F; ++code) EXPECT_TRUE(reachable.count(code)) << std::hex << code;
  for (int code = 0x40; code <= 0x51; ++code) EXPECT_TRUE(reachable.count(code)) << std::hex << code;
  for (int code = 0x60; code <= 0x6B; ++code) EXPECT_TRUE(reachable.count(code)) << std::hex << code;
  for (int code = 0x70; code <= 0x74; ++code) EXPECT_TRUE(reachable.count(code)) << std::hex << code;
}

TEST(RealKeymap, EachHostKeyHasOneMeaningAndScancodesOutOfRangeHaveNone) {
  std::set<int> seen;
  for (const auto& m : sdl_key_map()) EXPECT_TRUE(seen.insert(m.sdl_scancode).second) << m.host;
  EXPECT_FALSE(pc98_scan_for(-1));
  EXPECT_FALSE(pc98_scan_for(SDL_NUM_SCANCODES));
}

TEST(RealKeymap, OnlyCapsAndKanaLock) {
  EXPECT_TRUE(is_locking_key(scan::kCapsKey));
  EXPECT_TRUE(is_locking_key(scan::kKanaKey));
  for (uint8_t code : {scan::kShiftKey, scan::kGrphKey, scan::kCtrlKey, uint8_t{0x10}}) EXPECT_FALSE(is_locking_key(code));
}

}  // namespace
}  // namespace stepstaff::test
