#include "platform/irq.h"

namespace stepstaff::platform {

IrqMutex::IrqMutex() {
  pthread_mutexattr_t a;
  pthread_mutexattr_init(&a);
  pthread_mutexattr_settype(&a, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutexattr_setprotocol(&a, PTHREAD_PRIO_INHERIT);
  pthread_mutex_init(&m_, &a);
  pthread_mutexattr_destroy(&a);
}

IrqMutex::~IrqMutex() { pthread_mutex_destroy(&m_); }

IrqMutex& irq_mutex() {
  static IrqMutex m;
  return m;
}

}  // namespace stepstaff::platform
