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
    // The program's taskbar button.
    virtual bool TaskbarButtonVisible() = 0;
    virtual void HideTaskbarButton() = 0;
    virtual void ShowTaskbarButton() = 0;
    // The main window.
    virtual bool WindowVisible() = 0;
    virtual void HideWindow() = 0;
    // A program started minimized, with nowhere to hide: minimized on the taskbar instead.
    virtual void MinimizeToTaskbar() = 0;
    // Brings the application back (its taskbar button too) and the main window in the
    // foreground, not minimized.
    virtual void RestoreWindow() = 0;
};

// When the icon shows, when the window hides into it and when it comes back, the same in both
// programs: the icon stands in for the taskbar button from the window's first activation on,
// minimizing hides the window into it, and a left click (or double click) on it brings the
// window back and removes it. Without a notification area the taskbar button stays, so that a
// minimized window can always come back.
class TTrayRules {
public:
    explicit TTrayRules(ITray& tray) : FTray(tray) {}

    // The main window's first activation of the run.
    void Activated();
    // The application was minimized.
    void Minimized();
    // The mouse over the icon; true when it brought the window back.
    bool IconMouse(TIconMouse mouse);
    // The icon went without the program taking it away: its notification area ended and none
    // took it back, or none ever took it. The taskbar button comes back, and a window hidden
    // into the icon is now an ordinary minimized one, so that it can always come back.
    void IconLost();
    // The main window is going: its icon goes with it.
    void Destroyed() { FTray.DeleteIcon(); }

private:
    ITray& FTray;
};
