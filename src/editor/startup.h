// Start-up, options and shutdown.
#pragma once

namespace stepstaff {

// The program's entry: start-up, then the main loop; ends through endp.
int main(int argc, char** argv);
[[noreturn]] void endp();
void set_config();

}  // namespace stepstaff
