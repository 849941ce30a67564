#include "UTrayRules.h"

void TTrayRules::Activated() {
    if (FTray.AddIcon() && FButton == TTaskbarButton::GivesWayToTheIcon &&
        FTray.TaskbarButtonVisible())
        FTray.HideTaskbarButton();
}

void TTrayRules::Minimized() {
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

void TTrayRules::IconGoneAfterClick() {
    if (FButton == TTaskbarButton::StaysWhileShown && FTray.WindowVisible() &&
        !FTray.TaskbarButtonVisible())
        FTray.ShowTaskbarButton();
}
