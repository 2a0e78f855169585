// What the settings menu changes beside the values it steps.
#include "platform/irq.h"
#include "score/accidentals.h"
#include "score/staff.h"
#include "score/view.h"
#include "song/note_value.h"
#include "song/song_info.h"
#include "tools/settings.h"

namespace stepstaff {

const RithmEntry Rithm[10] = {
    {"1/4", 6}, {"2/4", 12}, {"3/4", 18}, {"4/4", 24}, {"3/8", 9}, {"6/8", 18}, {"12/8", 36},
};

int division_up(int division) {
  if (division < 384) return division * 2;
  return division == 384 ? 480 : division;
}

int division_down(int division) {
  if (division == 480) return 384;
  return division > 24 ? division / 2 : division;
}

void division_changed() {
  // The articulation is read from the template before its step changes.
  const int kont = get_kont(Cur.gt, Cur.st);
  Cur.st = static_cast<int32_t>(onty_step(Cur.onp));
  Cur.gt = get_gt(kont, Cur.st);
  Width = page_width();
}

void key_signature_changed() {
  hanon_table(Code);
  onk_table(Code);
  header(Code);
}

}  // namespace stepstaff
