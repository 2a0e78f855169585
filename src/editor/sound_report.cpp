#include "editor/sound_report.h"

#include <string>

#include "editor/midi_loss_report.h"
#include "platform/sound_news.h"

namespace stepstaff {

void sound_report() {
  std::string news = platform::take_sound_news();
  if (news.empty()) return;
  const std::string who = "built-in synthesizer: ";
  if (news.rfind(who, 0) == 0) news.erase(0, who.size());
  show_bottom_report("Synth: " + news);
}

}  // namespace stepstaff
