// Weak stand-ins for commands of parts not in the tree yet; see
// pending_parts.h. A key or start-up step that reaches one does nothing.
#include "editor/pending_parts.h"

#define PENDING __attribute__((weak))

namespace stepstaff {

PENDING void open_ctrl_menue() {}
PENDING void open_graph_menue() {}
PENDING void clear_dialog() {}

}  // namespace stepstaff
