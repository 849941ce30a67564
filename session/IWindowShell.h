#pragma once

#include "UOutputPane.h"
#include "UTrayRules.h"

#include <string>

// What the main window's rules (TWindowController) need of a program's shell: the primitives
// of its toolkit's window, controls, event loop and tray. A shell gives these, and turns its
// toolkit's events into the rules' calls; the rules decide what happens.
class IWindowShell : public ITray {
public:
    // The output pane that received lines are shown in.
    virtual IOutputPane& Pane() = 0;
    virtual bool PaneHasSelection() = 0;
    // Puts the pane's selection on the clipboard.
    virtual void CopyPaneSelection() = 0;

    // The input line: its text as typed (8-bit), whether part of it is selected, and a text put
    // in it with the caret at its end (empty: the line emptied once a line went out).
    virtual std::string InputText() = 0;
    virtual bool InputHasSelection() = 0;
    virtual void SetInputText(const std::string& text) = 0;
    // Hides what is typed (a password prompt), or shows it again.
    virtual void SetInputMasked(bool masked) = 0;
    // Gives the keyboard focus to the input line, unless the toolkit's own state keeps it where
    // it is (an open menu, a drag in the pane).
    virtual void FocusInput() = 0;

    // Closes the main window, whose closing says the session's farewell (Closing()).
    virtual void CloseWindow() = 0;
    // Whether an error box is open (it runs its own event loop, ticks included).
    virtual bool ErrorBoxOpen() = 0;

    // What a screen reader hears: a tick's new lines as one notification (empty: the tick
    // brought nothing to say), and a recent line asked for again.
    virtual void Announce(const std::string& lines) = 0;
    virtual void AnnounceRecent(const std::string& line) = 0;

    // The event loop and the poll timer: lets waiting events run and returns; switches the
    // timer off or on (on starts a fresh interval); blocks without letting events run.
    virtual void ProcessPendingEvents() = 0;
    virtual void SetTimerEnabled(bool enabled) = 0;
    virtual void Sleep(int milliseconds) = 0;
};
