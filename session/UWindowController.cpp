#include "UWindowController.h"

#include <utility>

TWindowController::TWindowController(IWindowShell& shell, TTCPClient& client, ITimeSource& time,
                                     std::string dayFileDirectory, TTaskbarButton button)
    : FShell(shell), FClient(client), FSpeech(shell.Pane()),
      FSession(*this, *this, client, time, std::move(dayFileDirectory)), FTray(shell, button) {}

bool TWindowController::Start(std::exception_ptr connectFailure) {
    // A client handed over unconnected and without a failure connects now.
    if (!connectFailure && !FClient.Connected())
        connectFailure = FClient.TryConnect(TServerSession::ConnectTimeout);
    FSession.Start(std::move(connectFailure));
    return FClient.Connected();
}

void TWindowController::Shown() {
    FocusInput();
}

void TWindowController::Tick() {
    // An open error box runs its own event loop; holding ticks there keeps a repeating failure
    // from raising again behind it.
    if (FShell.ErrorBoxOpen())
        return;
    // A screen reader hears each tick's new lines as one notification, while the focus stays
    // in the input line; a tick that fails may have shown lines before.
    struct TSayShown {
        TWindowController& Rules;
        ~TSayShown() { Rules.FShell.Announce(Rules.FSpeech.TakeShown()); }
    } say{*this};
    FSession.Poll();
}

bool TWindowController::KeyPress(char key) {
    if (key != Enter)
        return false;
    const bool secret = FMasked;
    const std::string line = TServerSession::FirstLine(FShell.InputText());
    const TServerSession::TSubmitted sent = FSession.SubmitLine(line);
    if (!sent.WentOut)
        return false;
    if (!secret)
        FHistory.Add(line);
    FShell.SetInputText({});
    if (sent.Unlogged)
        FShell.ReportError(sent.Unlogged);
    return true;
}

bool TWindowController::HistoryKey(bool older) {
    if (FMasked)
        return false;
    if (const auto line = older ? FHistory.Older() : FHistory.Newer())
        FShell.SetInputText(*line);
    return true;
}

// A selection made with the mouse in the pane loses the keyboard to the input line at the next
// tick; the copy key typed there then copies it, unless the input line has a selection of its
// own. A masked input line copies nothing.
bool TWindowController::CopyKey() {
    if (FMasked || FShell.InputHasSelection() || !FShell.PaneHasSelection())
        return false;
    FShell.CopyPaneSelection();
    return true;
}

// A recent line again, without leaving the input line, as screen-reader players know it from
// other MUD clients.
void TWindowController::SayRecentLine(int n) {
    const std::string line = FSpeech.Recent(n);
    if (!line.empty())
        FShell.AnnounceRecent(line);
}

// The close's farewell goes out before the box, so that the link's end while the box is open
// cannot keep the window from closing after it. A farewell that fails then is told after the
// day file's failure, and the window stays, as after any failed farewell.
void TWindowController::Quit() {
    const std::exception_ptr unlogged = FSession.Quit();
    if (!unlogged)
        return;
    try {
        FSession.Farewell();
    } catch (...) {
        FShell.ReportError(unlogged);
        throw;
    }
    FShell.ReportError(unlogged);
    FShell.CloseWindow();
}

void TWindowController::Closing() {
    FSession.Farewell();
}

void TWindowController::Activated() {
    FTray.Activated();
}

void TWindowController::Minimized() {
    FTray.Minimized();
}

void TWindowController::IconMouse(TIconMouse mouse) {
    FTray.IconMouse(mouse);
}

void TWindowController::IconGoneAfterClick() {
    FTray.IconGoneAfterClick();
}

void TWindowController::IconLost() {
    FTray.IconLost();
}

void TWindowController::Destroyed() {
    FTray.Destroyed();
}

// A secret typed for a prompt that ended before Enter (the server no longer hides what is
// typed, the link closed or reset, the send failed) would show in the clear once the mask came
// off, and go out and into the day file and the line history as an ordinary line: the input
// line is emptied first, with nothing for undo to bring back.
void TWindowController::SetInputMasked(bool masked) {
    if (!masked)
        FShell.SetInputText({});
    FMasked = masked;
    FShell.SetInputMasked(masked);
}

// The keyboard comes back to the input line at every tick, but not from the player's hands: a
// menu walked with the keys (a tap of Alt gives the menu bar the keyboard) or a drag in the
// pane keeps it until it ends.
void TWindowController::FocusInput() {
    if (FShell.KeyboardAt() == TKeyboard::Elsewhere)
        FShell.FocusInput();
}
