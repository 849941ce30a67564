#pragma once

#include <windows.h>

// Gives a control the name a screen reader announces for it (an edit control has no caption
// of its own to be named by). Does nothing where the system's accessibility services are
// missing.
void NameForAssistiveTechnology(HWND control, const wchar_t* name);
// The same for a control of our own, which also says what kind of control it is (an MSAA
// role, such as ROLE_SYSTEM_TEXT) and that it is read-only.
void DescribeForAssistiveTechnology(HWND control, const wchar_t* name, long role);
