// Commands of other parts of the program that the editor calls but that are
// not in the tree yet. Each has a do-nothing weak definition in
// pending_parts.cpp; the real definition replaces it, and the declaration
// here goes away when the part's own header arrives.
#pragma once

namespace stepstaff {

// Command menus shown while CTRL or GRPH is held.
void open_ctrl_menue();
void open_graph_menue();
void clear_dialog();

}  // namespace stepstaff
