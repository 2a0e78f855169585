// The small text windows of the save and load commands.
#pragma once
#include "screen/window.h"

namespace stepstaff {

// The name dialogs of the save command: 32 x 3 cells at column 21, row 6.
constexpr TWINDOW kNameWindow(21, 6, 32, 3);
// The load command's wait window: 32 x 2 cells at column 21, row 6.
constexpr TWINDOW kWaitWindow(21, 6, 32, 2);

// Opens the name dialog's window and prints text on its first row in attr;
// the caller closes twd.
void open_name_window(TWINDOW* twd, int attr, const char* text);

// Opens the name dialog with its prompt and reads a name; appends ".mid".
// False when the input is empty or cancelled. out holds kFileNameSize bytes.
bool ask_file_name(const char* prompt, int prompt_attr, char* out);

// Shows text until a key is pressed, in the name dialog's window or, for a
// longer text, one wide and high enough to hold all of it.
void dialog_message(const char* text);

}  // namespace stepstaff
