// `tk-driver run SCRIPT`; commands: tk_script.h.
#pragma once

// Exit status: 0 every line ran, 1 a line failed ("line N: ..." on the error stream), 2 the script
// could not be read.
int tk_run_script(const char* path);
