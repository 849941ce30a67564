#pragma once

#include "UOutputPane.h"

#include <string>

// What the server session needs from the shell (the main window and its platform), and nothing
// more.
class ISessionHost {
public:
    virtual ~ISessionHost() = default;

    // The output pane that received lines are shown in.
    virtual IOutputPane& OutputPane() = 0;
    // Whether the main window is visible (not hidden in the notification area).
    virtual bool WindowVisible() = 0;
    // Hides what is typed in the input line (a password prompt), or shows it again.
    virtual void SetInputMasked(bool masked) = 0;
    // Gives the keyboard focus to the input line.
    virtual void FocusInput() = 0;
    // Closes the main window, which says the session's farewell and ends the program.
    virtual void CloseWindow() = 0;
    // Lets the window events that are waiting run now.
    virtual void ProcessPendingEvents() = 0;
    // Switches the poll timer off or on; on starts a fresh interval.
    virtual void SetTimerEnabled(bool enabled) = 0;
    // The executable's directory, with its trailing separator.
    virtual std::string ExecutableDirectory() = 0;
    // Blocks for the given time without letting events run.
    virtual void Sleep(int milliseconds) = 0;
};
