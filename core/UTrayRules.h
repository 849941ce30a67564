#pragma once

// The mouse over the notification-area icon, as either program's tray reports it.
enum class TIconMouse {
    Move,
    LeftDown,
    LeftUp,
    LeftDouble,
    RightDown,
    RightUp,
    RightDouble,
    MiddleDown,
    MiddleUp,
    MiddleDouble
};

// What the notification-area decisions need of a program's tray and windows.
class ITray {
public:
    virtual ~ITray() = default;

    // Shows the icon (nothing when it is shown already); whether it is shown now. False: the
    // desktop has no notification area.
    virtual bool AddIcon() = 0;
    virtual void DeleteIcon() = 0;
    // Removes the icon once the click that brought the window back is over: where a second
    // click of a double click would land on what lay under the icon (a panel's workspace
    // switcher, say), the icon stays until the double-click time has passed. Adding the icon
    // again before then keeps it. Once the icon has gone so, the program tells the rules
    // (TTrayRules::IconGoneAfterClick).
    virtual void DeleteIconAfterClick() = 0;
    // The program's taskbar button.
    virtual bool TaskbarButtonVisible() = 0;
    virtual void HideTaskbarButton() = 0;
    virtual void ShowTaskbarButton() = 0;
    // The main window.
    virtual bool WindowVisible() = 0;
    virtual void HideWindow() = 0;
    // A program started minimized, with nowhere to hide: minimized on the taskbar instead.
    virtual void MinimizeToTaskbar() = 0;
    // Brings the application back and the main window in the foreground, not minimized;
    // taskbarButton: with its taskbar button, or leaving the button hidden for now.
    virtual void RestoreWindow(bool taskbarButton) = 0;
};

// What becomes of the taskbar button while the window is shown. On Windows the icon stands in
// for it from the window's first activation on, until a click on the icon takes the icon away. X11
// window managers offer their own minimize (the title bar's button, the window menu, the desktop's
// key) only to a window with a taskbar entry, however they list its allowed actions, so there the
// button stays while the window is shown and goes only while the window is hidden in the icon.
// Brought back by a click on the icon, the window's button then comes back as the icon goes, not
// before: a panel that lays itself out anew for the button would move the icon away from under a
// double click's second click, which would land on the new button and minimize the window again.
enum class TTaskbarButton { GivesWayToTheIcon, StaysWhileShown };

// When the icon shows, when the window hides into it and when it comes back, the same in both
// programs: the icon shows from the window's first activation on, minimizing hides the window
// (and its taskbar button) into it, and a left click (or double click) on it brings the window
// back and removes it. Without a notification area the taskbar button stays, so that a
// minimized window can always come back.
class TTrayRules {
public:
    explicit TTrayRules(ITray& tray, TTaskbarButton button = TTaskbarButton::GivesWayToTheIcon)
        : FTray(tray), FButton(button) {}

    // The main window's first activation of the run.
    void Activated();
    // The application was minimized.
    void Minimized();
    // The mouse over the icon; true when it brought the window back.
    bool IconMouse(TIconMouse mouse);
    // The icon went after the click that brought the window back (ITray::DeleteIconAfterClick):
    // a window shown without its taskbar button gets the button back, whatever the desktop's
    // rule, so that it never is left with neither.
    void IconGoneAfterClick();
    // The icon went without the program taking it away: its notification area ended and none
    // took it back, or none ever took it. The taskbar button comes back, and a window hidden
    // into the icon is now an ordinary minimized one, so that it can always come back.
    void IconLost();
    // The main window is going: its icon goes with it.
    void Destroyed() { FTray.DeleteIcon(); }

private:
    ITray& FTray;
    TTaskbarButton FButton;
};
