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
    FReviewed.reset();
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
// other MUD clients; pressed twice, as a double click, it goes to the clipboard. What is copied
// is the line the first press said, even when a line arrived in between.
void TWindowController::SayRecentLine(int n, std::uint32_t pressedAt) {
    if (FLastRecent && FLastRecent->N == n &&
        pressedAt - FLastRecent->At <= std::uint32_t(FShell.DoubleClickTime())) {
        FShell.PutOnClipboard(FLastRecent->Said);
        FShell.AnnounceRecent(Copied);
        FLastRecent.reset();
        return;
    }
    FLastRecent.reset();
    std::string line = FSpeech.Recent(n);
    if (line.empty())
        return;
    FShell.AnnounceRecent(line);
    FLastRecent = TRecentPress{n, pressedAt, std::move(line)};
}

// The lines are read from the pane as the review walks, a line that says nothing passed over;
// the pane only grows, so a line once reviewed stays where it was.
void TWindowController::Review(TReview move) {
    FLastRecent.reset();
    const std::size_t count = FShell.PaneLineCount();
    // The first line that says something from line from on, towards the oldest (older: from
    // the line before from) or the newest, said and reviewed; false when there is none.
    const auto sayFirstFrom = [&](std::size_t from, bool older) {
        while (older ? from > 0 : from < count) {
            const std::size_t line = older ? --from : from++;
            std::string said = TTickSpeech::Said(FShell.PaneLine(line));
            if (!said.empty()) {
                FReviewed = line;
                FShell.AnnounceRecent(said);
                return true;
            }
        }
        return false;
    };
    switch (move) {
    case TReview::Older:
        if (!sayFirstFrom(FReviewed.value_or(count), true))
            FShell.AnnounceRecent(Top);
        break;
    case TReview::Newer:
        if (!FReviewed || !sayFirstFrom(*FReviewed + 1, false))
            FShell.AnnounceRecent(Bottom);
        break;
    case TReview::First:
        if (!sayFirstFrom(0, false))
            FShell.AnnounceRecent(Top);
        break;
    case TReview::Last:
        if (!sayFirstFrom(count, true))
            FShell.AnnounceRecent(Bottom);
        break;
    }
}

void TWindowController::CopyReviewLine() {
    FLastRecent.reset();
    if (!FReviewed) {
        FShell.AnnounceRecent(Bottom);
        return;
    }
    FShell.PutOnClipboard(TTickSpeech::Said(FShell.PaneLine(*FReviewed)));
    FShell.AnnounceRecent(Copied);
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
