#include "platform/sound_news.h"

#include <cstdio>
#include <mutex>

#include "platform/machine.h"

namespace stepstaff::platform {

namespace {
std::mutex News_mutex;  // reported on audio or device threads, taken by the loop
std::string News;
}  // namespace

void report_sound(const std::string& text) {
  std::fprintf(stderr, "stepstaff: %s\n", text.c_str());
  {
    std::lock_guard<std::mutex> l(News_mutex);
    News = text;
  }
  wake_machine();  // an idle loop shows it now
}

std::string take_sound_news() {
  std::lock_guard<std::mutex> l(News_mutex);
  std::string n;
  n.swap(News);
  return n;
}

}  // namespace stepstaff::platform
