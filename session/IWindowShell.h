#pragma once

#include "UOutputPane.h"
#include "UTrayRules.h"

#include <cstddef>
#include <exception>
#include <string>

// Where the keyboard is, as far as the rules' focus decisions go: in the input line, held by
// the player in a menu (an open menu, or the menu bar's keyboard mode after a tap of Alt) or in
// a drag in the pane (the button still held), or anywhere else (the pane, nowhere).
enum class TKeyboard { Input, Menu, Drag, Elsewhere };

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
    // The lines the pane holds, oldest first, and one of them as it holds it: its stamp and its
    // text, 8-bit, without the line break (line below PaneLineCount()). Read from the pane's own
    // store, so that the rules keep no second copy of the session's text.
    virtual std::size_t PaneLineCount() = 0;
    virtual std::string PaneLine(std::size_t line) = 0;
    // Puts text (8-bit, each byte its character by the program's rule) on the clipboard.
    virtual void PutOnClipboard(const std::string& text) = 0;
    // The system's double-click time, in milliseconds: a key pressed again within it is pressed
    // twice.
    virtual int DoubleClickTime() = 0;

    // The input line: its text as typed (8-bit), whether part of it is selected, and a text put
    // in it with the caret at its end, replacing what it held with nothing for undo to bring
    // back (empty: the line emptied once a line went out).
    virtual std::string InputText() = 0;
    virtual bool InputHasSelection() = 0;
    virtual void SetInputText(const std::string& text) = 0;
    // Hides what is typed (a password prompt), or shows it again; only the look and what
    // assistive technology is told change, the text stays.
    virtual void SetInputMasked(bool masked) = 0;
    // Where the keyboard is now.
    virtual TKeyboard KeyboardAt() = 0;
    // Gives the keyboard focus to the input line with its whole text selected, so that the next
    // key typed replaces it.
    virtual void FocusInput() = 0;

    // Closes the main window, whose closing says the session's farewell (Closing()).
    virtual void CloseWindow() = 0;
    // Whether an error box is open (it runs its own event loop, ticks included).
    virtual bool ErrorBoxOpen() = 0;
    // Shows an error the rules carry on past in the error box, as the top-level handler shows
    // what a handler throws, and returns once it is closed.
    virtual void ReportError(std::exception_ptr error) = 0;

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
