#include "UTrayRules.h"

void TTrayRules::Activated() {
    if (FTray.AddIcon() && FButton == TTaskbarButton::GivesWayToTheIcon &&
        FTray.TaskbarButtonVisible())
        FTray.HideTaskbarButton();
}

void TTrayRules::Minimized() {
    // The window is hidden only once the icon is known to show, since otherwise nothing would be
    // left to click.
    if (!FTray.AddIcon()) {
        if (!FTray.WindowVisible())
            FTray.MinimizeToTaskbar();
        return;
    }
    FTray.HideWindow();
    if (FTray.TaskbarButtonVisible())
        FTray.HideTaskbarButton();
}

void TTrayRules::IconLost() {
    if (!FTray.TaskbarButtonVisible())
        FTray.ShowTaskbarButton();
    if (!FTray.WindowVisible())
        FTray.MinimizeToTaskbar();
}

bool TTrayRules::IconMouse(TIconMouse mouse) {
    if (mouse != TIconMouse::LeftUp && mouse != TIconMouse::LeftDouble)
        return false;
    FTray.RestoreWindow(FButton == TTaskbarButton::GivesWayToTheIcon);
    FTray.DeleteIconAfterClick();
    return true;
}

// A shown window always keeps a way back: where the icon went and the window has no button
// (its first activation during the click hid it, or the click found it shown without one),
// the button comes back.
void TTrayRules::IconGoneAfterClick() {
    if (FTray.WindowVisible() && !FTray.TaskbarButtonVisible())
        FTray.ShowTaskbarButton();
}
