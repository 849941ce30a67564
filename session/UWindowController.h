#pragma once

#include "ISessionLoop.h"
#include "ISessionWindow.h"
#include "IWindowShell.h"
#include "ULineHistory.h"
#include "UServerSession.h"
#include "UTickSpeech.h"
#include "UTrayRules.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>

// The review line's moves over the session's lines: the line before the one last reviewed
// (from the newest, the first time), the one after, the session's first, its most recent.
enum class TReview { Older, Newer, First, Last };

// The main window's rules, the same under both programs' shells: the server session, what a
// screen reader hears, the notification area's decisions and every handler's rule. A shell
// calls these from its toolkit's events and reports what they throw in its error box; the
// rules talk back through the shell's primitives (IWindowShell).
class TWindowController : private ISessionWindow, private ISessionLoop {
public:
    // The key that submits the input line.
    static constexpr char Enter = '\r';

    // dayFileDirectory: where the day files go, with its trailing separator; button: what the
    // desktop's taskbar button does while the window is shown (TTrayRules).
    TWindowController(IWindowShell& shell, TTCPClient& client, ITimeSource& time,
                      std::string dayFileDirectory,
                      TTaskbarButton button = TTaskbarButton::GivesWayToTheIcon);

    // FormCreate: the session starts with the outcome of the client's connect (null: it
    // connected, or, with the client unconnected, it connects now). False when it did not, the
    // window closed (a failure is rethrown for the box).
    bool Start(std::exception_ptr connectFailure);
    // FormShow: the keyboard goes to the input line.
    void Shown();
    // Timer1Timer: one poll tick, held while an error box is open; whatever the tick showed is
    // said, however the tick ends.
    void Tick();
    // EditInputKeyPress: a key typed into the input line; Enter submits the line. True when
    // the key was swallowed. A line that went out is the server's, even when the day file then
    // failed to take it: the line is cleared, and the failure shown (IWindowShell::ReportError).
    bool KeyPress(char key);
    // Up (older) or Down in the input line: the lines sent this session, as TLineHistory walks
    // them; a masked line is never among them, and a masked input line does not walk. True when
    // the key was taken.
    bool HistoryKey(bool older);
    // The copy key typed in the input line: copies the pane's selection, unless the input line
    // has a selection of its own or is masked. True when it copied.
    bool CopyKey();
    // Alt+1 to Alt+9, and Alt+0 for the tenth, pressed at pressedAt (milliseconds of the
    // system's event clock, which may wrap): the n-th most recent line said again; the same key
    // again within the double-click time copies the line it said, as said, and says "Copied".
    void SayRecentLine(int n, std::uint32_t pressedAt);
    // A review key: the line it comes to said, of every line the pane holds, skipping those that
    // say nothing; at either end "Top" or "Bottom" instead, the review staying where it was.
    void Review(TReview move);
    // The review's copy key: the line last reviewed on the clipboard, as said, and "Copied";
    // "Bottom" while the review is past the newest line (nothing reviewed since a line went out).
    void CopyReviewLine();

    // The program's own words at the review's ends and after a copy.
    static constexpr const char* Top = "Top";
    static constexpr const char* Bottom = "Bottom";
    static constexpr const char* Copied = "Copied";
    // Quit1Click: File > Quit. A farewell the day file cannot take is still said, the failure
    // shown once, and the window closes.
    void Quit();
    // FormClose: the window is closing. Throws when the farewell could not be sent; the window
    // should then stay open.
    void Closing();
    // FormActivate (the first activation), AppMinimize, TrayIconNotify, the icon lost, and
    // FormDestroy: the notification area's decisions (TTrayRules).
    void Activated();
    void Minimized();
    void IconMouse(TIconMouse mouse);
    void IconGoneAfterClick();
    void IconLost();
    void Destroyed();

    // Whether the input line is masked for a password prompt.
    bool InputMasked() const { return FMasked; }

private:
    // ISessionWindow and ISessionLoop, for the session: the shell's, but for the pane, which is
    // the speech over the shell's pane.
    IOutputPane& OutputPane() override { return FSpeech; }
    bool WindowVisible() override { return FShell.WindowVisible(); }
    void SetInputMasked(bool masked) override;
    void FocusInput() override;
    void CloseWindow() override { FShell.CloseWindow(); }
    void ProcessPendingEvents() override { FShell.ProcessPendingEvents(); }
    void SetTimerEnabled(bool enabled) override { FShell.SetTimerEnabled(enabled); }
    void Sleep(int milliseconds) override { FShell.Sleep(milliseconds); }

    IWindowShell& FShell;
    TTCPClient& FClient;
    TTickSpeech FSpeech;
    TServerSession FSession;
    TTrayRules FTray;
    TLineHistory FHistory;
    bool FMasked = false;
    // The pane's line the review is on; none: past the newest line.
    std::optional<std::size_t> FReviewed;
    // The recent line said last by its key, for a second press.
    struct TRecentPress {
        int N = 0;
        std::uint32_t At = 0;
        std::string Said;
    };
    std::optional<TRecentPress> FLastRecent;
};
