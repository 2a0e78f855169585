// The ways the program ends: GRPH+Q, closing the window and the quit
// signals. A changed song is asked about (the first two) or kept in the
// recovery file (the signals); a clean quit leaves no recovery file.
#pragma once

namespace stepstaff {

// GRPH+Q: asks first when the song has changed; returns when cancelled.
void quit_command();
// Closing the window: an unchanged song ends at once, in any state; a
// changed one is asked about on the loop's next pass.
void window_close();
// The loop's part of a close: runs the question a close left for it.
void close_if_asked();
// SIGTERM, SIGINT, SIGHUP: the changed song goes to the recovery file, then
// the program ends without a question.
[[noreturn]] void quit_on_signal();

void reset_quit_paths();

}  // namespace stepstaff
