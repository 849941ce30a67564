#pragma once

#include "UOutputPane.h"

// What the server session needs of the main window.
class ISessionWindow {
public:
    virtual ~ISessionWindow() = default;

    // The output pane that received lines are shown in.
    virtual IOutputPane& OutputPane() = 0;
    // Whether the main window is visible (not hidden in the notification area).
    virtual bool WindowVisible() = 0;
    // Hides what is typed in the input line (a password prompt), or shows it again; a secret
    // typed for a prompt that has ended goes with the mask.
    virtual void SetInputMasked(bool masked) = 0;
    // Gives the keyboard focus to the input line, unless the player has it in a menu or a drag.
    virtual void FocusInput() = 0;
    // Closes the main window, which says the session's farewell and ends the program.
    virtual void CloseWindow() = 0;
};
