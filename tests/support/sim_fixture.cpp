#include "support/sim_fixture.h"

#include <memory>
#include <vector>

#include "platform/console.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"

namespace stepstaff::test {

namespace p = platform;

void SimFixture::SetUp() {
  auto m = std::make_unique<p::SimMachine>();
  sim_ = m.get();
  p::install_machine(std::move(m));
  p::display().reset();
  p::keyboard().clear_all();
  p::pointer().on_warp = nullptr;
  p::pointer().set_present(true);
  p::pointer().reset();
  p::pointer().warp(0, 0);
  p::con::reset();
}

void SimFixture::TearDown() {
  p::install_machine(nullptr);
  sim_ = nullptr;
}

void SimFixture::script(const std::string& text) {
  std::string error;
  ASSERT_TRUE(sim_->schedule_script(text, &error)) << error;
}

uint32_t SimFixture::screen_pixel(int x, int y) const {
  std::vector<uint32_t> px(size_t(p::kScreenWidth) * p::kScreenHeight);
  p::display().compose(px.data(), true);
  return px[size_t(y) * p::kScreenWidth + x] & 0xFFFFFF;
}

}  // namespace stepstaff::test
