#include "platform/irq.h"

namespace stepstaff::platform {

std::recursive_mutex& irq_mutex() {
  static std::recursive_mutex m;
  return m;
}

}  // namespace stepstaff::platform
