#pragma once

#include <windows.h>

// Gives a control the name a screen reader announces for it (an edit control has no caption
// of its own to be named by). Does nothing where the system's accessibility services are
// missing.
void NameForAssistiveTechnology(HWND control, const wchar_t* name);
