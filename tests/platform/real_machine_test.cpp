// The real machine's input path, in a window. These run under Xvfb from
// their own CTest entry (which sets STEPSTAFF_XVFB_TESTS); elsewhere they
// skip, so a desktop session never gets windows thrown at it.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/pointer.h"
#include "platform/timer_thread.h"

namespace stepstaff::test {
using namespace platform;
namespace {

class RealMachineWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("STEPSTAFF_XVFB_TESTS")) GTEST_SKIP() << "runs under Xvfb from its own CTest entry";
    setenv("STEPSTAFF_SCALE", "2", 1);
    std::string error;
    m_ = make_real_machine(&error);
    ASSERT_TRUE(m_) << error;
    m_->delay_ms(50);  // the window's own start-up events
    keyboard().clear_all();
    pointer().reset();
  }
  void TearDown() override {
    m_.reset();
    keyboard().clear_all();
    pointer().reset();
  }

  void key(SDL_Scancode sc, bool down, bool repeat = false) {
    SDL_Event ev{};
    ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.key.repeat = repeat;
    ev.key.keysym.scancode = sc;
    SDL_PushEvent(&ev);
    m_->pump();
  }
  void tap(SDL_Scancode sc) {
    key(sc, true);
    key(sc, false);
  }
  void push(const SDL_Event& ev) {
    SDL_Event copy = ev;
    SDL_PushEvent(&copy);
    m_->pump();
  }
  int buffered() {
    int n = 0;
    while (keyboard().has_key()) keyboard().read(), ++n;
    return n;
  }

  std::unique_ptr<Machine> m_;
};

TEST_F(RealMachineWindow, KeysReachTheKeyboardAndHostRepeatsAreIgnored) {
  key(SDL_SCANCODE_Q, true);
  EXPECT_EQ(keyboard().peek_scan(), 0x10);
  key(SDL_SCANCODE_Q, true, /*repeat=*/true);
  key(SDL_SCANCODE_Q, true, /*repeat=*/true);
  EXPECT_EQ(buffered(), 1);
  key(SDL_SCANCODE_Q, false);
  EXPECT_EQ(keyboard().peek_scan(), 0);
}

TEST_F(RealMachineWindow, ModifiersFollowTheHostKeys) {
  using namespace shift_bits;
  struct Step {
    SDL_Scancode sc;
    bool down;
    int shift;  // shift state after the step
  } steps[] = {
      {SDL_SCANCODE_LSHIFT, true, kShift},  {SDL_SCANCODE_RSHIFT, true, kShift},
      {SDL_SCANCODE_LSHIFT, false, kShift},  // the other Shift is still down
      {SDL_SCANCODE_RSHIFT, false, 0},      {SDL_SCANCODE_RALT, true, kGrph},
      {SDL_SCANCODE_LCTRL, true, kGrph | kCtrl}, {SDL_SCANCODE_RALT, false, kCtrl},
      {SDL_SCANCODE_LCTRL, false, 0},
      // CAPS and KANA lock: a press turns them on, the next off.
      {SDL_SCANCODE_CAPSLOCK, true, kCaps}, {SDL_SCANCODE_CAPSLOCK, false, kCaps},
      {SDL_SCANCODE_SCROLLLOCK, true, kCaps | kKana}, {SDL_SCANCODE_SCROLLLOCK, false, kCaps | kKana},
      {SDL_SCANCODE_CAPSLOCK, true, kKana}, {SDL_SCANCODE_CAPSLOCK, false, kKana},
      {SDL_SCANCODE_INTERNATIONAL2, true, 0}, {SDL_SCANCODE_INTERNATIONAL2, false, 0},
  };
  int i = 0;
  for (const auto& s : steps) {
    key(s.sc, s.down);
    EXPECT_EQ(keyboard().shift_state(), s.shift) << "step " << i;
    ++i;
  }
}

TEST_F(RealMachineWindow, LosingFocusReleasesHeldKeysButNotLocks) {
  key(SDL_SCANCODE_LALT, true);
  key(SDL_SCANCODE_RIGHT, true);
  tap(SDL_SCANCODE_CAPSLOCK);
  SDL_Event ev{};
  ev.type = SDL_WINDOWEVENT;
  ev.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  push(ev);
  EXPECT_EQ(keyboard().shift_state(), shift_bits::kCaps);
  keyboard().reset();
  EXPECT_EQ(keyboard().peek_scan(), 0);  // → no longer held
  // The key-ups that come later are for keys no longer down: no effect.
  key(SDL_SCANCODE_LALT, false);
  EXPECT_EQ(keyboard().shift_state(), shift_bits::kCaps);
}

TEST_F(RealMachineWindow, AHeldKeyRepeatsWhileTheProgramWaits) {
  key(SDL_SCANCODE_RIGHT, true);
  m_->delay_ms(Keyboard::kRepeatDelayMs + 4 * Keyboard::kRepeatPeriodMs);
  key(SDL_SCANCODE_RIGHT, false);
  EXPECT_GE(buffered(), 2);
}

TEST_F(RealMachineWindow, TheHostMouseDrivesThePointerInScreenPixels) {
  std::vector<std::array<int, 3>> events;
  pointer().set_callback([&](int mask, int x, int y) { events.push_back({mask, x, y}); }, 31);
  SDL_Event ev{};
  ev.type = SDL_MOUSEMOTION;
  ev.motion.x = 201;  // the window is at scale 2
  ev.motion.y = 101;
  push(ev);
  ev = {};
  ev.type = SDL_MOUSEBUTTONDOWN;
  ev.button.button = SDL_BUTTON_RIGHT;
  ev.button.x = 401;
  ev.button.y = 201;
  push(ev);
  ev.type = SDL_MOUSEBUTTONUP;
  push(ev);
  ev.button.button = SDL_BUTTON_MIDDLE;  // the PC-98 mouse has two buttons
  ev.type = SDL_MOUSEBUTTONDOWN;
  push(ev);
  using namespace pointer_event;
  std::vector<std::array<int, 3>> want = {
      {kMoved, 100, 50}, {kMoved, 200, 100}, {kRightPressed, 200, 100}, {kRightReleased, 200, 100}};
  EXPECT_EQ(events, want);
  EXPECT_EQ(pointer().x(), 200);
  EXPECT_EQ(pointer().y(), 100);
}

TEST_F(RealMachineWindow, TheHostPointerFollowsTheProgramsWarpsOverTheWindow) {
  // The window is centred on the 1600 x 1200 virtual screen: put the host
  // pointer over it, as a user's hand would.
  SDL_WarpMouseGlobal(800, 600);
  for (int i = 0; i < 200 && !SDL_GetMouseFocus(); ++i) m_->delay_ms(5);
  ASSERT_TRUE(SDL_GetMouseFocus());
  m_->delay_ms(20);
  std::vector<std::array<int, 3>> events;
  pointer().set_callback([&](int mask, int x, int y) { events.push_back({mask, x, y}); }, 31);
  pointer().warp(100, 50);
  m_->delay_ms(50);  // the host's own motion event comes back
  int wx, wy;
  SDL_GetMouseState(&wx, &wy);
  EXPECT_EQ(wx, 201);
  EXPECT_EQ(wy, 101);
  EXPECT_EQ(pointer().x(), 100);
  EXPECT_EQ(pointer().y(), 50);
  EXPECT_TRUE(events.empty());  // it reads back as where the program put it
}

TEST_F(RealMachineWindow, AfterAResizeThePointerMapsIntoTheLetterboxedPicture) {
  SDL_WarpMouseGlobal(800, 600);
  for (int i = 0; i < 200 && !SDL_GetMouseFocus(); ++i) m_->delay_ms(5);
  SDL_Window* w = SDL_GetMouseFocus();
  ASSERT_TRUE(w);
  struct Case {
    int win_w, win_h;  // the picture: 2x with bars, 1.5x filling the window, 320 x 200
    int wx, wy, x, y;
  } cases[] = {{1300, 900, 10 + 201, 50 + 101, 100, 50},
               {960, 600, 150, 75, 100, 50},
               {320, 400, 50, 100 + 25, 100, 50}};
  for (const auto& c : cases) {
    SDL_SetWindowSize(w, c.win_w, c.win_h);
    int ww = 0, wh = 0;
    for (int i = 0; i < 200 && (ww != c.win_w || wh != c.win_h); ++i) {
      m_->delay_ms(5);
      SDL_GetWindowSize(w, &ww, &wh);
    }
    ASSERT_EQ(ww, c.win_w);
    SDL_Event ev{};
    ev.type = SDL_MOUSEMOTION;
    ev.motion.x = c.wx;
    ev.motion.y = c.wy;
    push(ev);
    EXPECT_EQ(pointer().x(), c.x) << c.win_w;
    EXPECT_EQ(pointer().y(), c.y) << c.win_w;
  }
}

TEST_F(RealMachineWindow, WaitingForInputEndsWhenAnotherThreadSignals) {
  std::thread t([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    signal_input();  // as a MIDI byte arriving does
  });
  int64_t start = monotonic_ns();
  m_->wait_input(20'000);
  int64_t took = monotonic_ns() - start;
  t.join();
  EXPECT_LT(took, 10'000'000'000);  // long before its limit
}

TEST_F(RealMachineWindow, AnIdleWaitEndsAtTheProgramsDeadlineAndNotBefore) {
  // Without a deadline the wait is as long as input is away; with one, it
  // ends there (the wait's own 50 ms mean nothing to an idle wait).
  set_idle_deadline_us(m_->now_us() + 200'000);
  int64_t start = monotonic_ns();
  m_->wait_idle(50, input_serial());
  int64_t took = monotonic_ns() - start;
  set_idle_deadline_us(UINT64_MAX);
  EXPECT_GE(took, 199'000'000);
  EXPECT_LT(took, 10'000'000'000);  // long before the hour of a wait without one
}

TEST_F(RealMachineWindow, DelaysNeverEndEarly) {
  for (int ms : {0, 1, 2, 5, 17}) {
    int64_t start = monotonic_ns();
    m_->delay_ms(ms);
    EXPECT_GE(monotonic_ns() - start, int64_t{ms} * 1'000'000) << ms;
  }
}

}  // namespace
}  // namespace stepstaff::test
