// The PNG commands of tk-driver.
#pragma once

// png-copy IN OUT: decodes IN with fxloadPNG and writes the pixels to OUT with fxsavePNG. 0 done,
// 1 when IN cannot be read or decoded or OUT cannot be written (with a message on the error stream).
int tk_png_copy(const char* in, const char* out);
