#include "files/note_off_list.h"

#include <algorithm>

namespace stepstaff {

std::vector<list> Lbuff;

void init_list() {
  Lbuff.clear();
  Lbuff.reserve(32);
}

void add_list(uint8_t note, uint32_t tonty) {
  auto at = std::lower_bound(Lbuff.begin(), Lbuff.end(), tonty,
                             [](const list& n, uint32_t t) { return n.tonty < t; });
  Lbuff.insert(at, list{note, tonty});
}

int check_list(uint32_t tonty) {
  return !Lbuff.empty() && Lbuff.front().tonty <= tonty ? 0 : -1;
}

void delete_list() {
  if (!Lbuff.empty()) Lbuff.erase(Lbuff.begin());
}

const list* list_head() { return Lbuff.empty() ? nullptr : &Lbuff.front(); }

}  // namespace stepstaff
