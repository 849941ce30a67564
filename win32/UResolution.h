#pragma once

#include <windows.h>

// The resolution a window is drawn at, and the system's sizes at a resolution. A program aware of
// each monitor's resolution asks per window (Windows 10, 1607 and later); on older systems, which
// have one resolution for every screen, the screen's is every window's. The newer calls are
// looked up at run time, so the program still starts where they are missing.
int WindowDpi(HWND window);
// A system metric (SM_CXSMICON, say) at a resolution.
int SystemMetricAt(int index, int dpi);
