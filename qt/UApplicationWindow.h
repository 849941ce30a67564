#pragma once

#include <QObject>

#include <cstdint>
#include <functional>

class QWidget;

// What carries the program's taskbar button, and the application's minimized state. On X11 the
// taskbar button is the main window's own: "hidden" means _NET_WM_STATE_SKIP_TASKBAR is set.
// Elsewhere the button cannot be hidden, and the application window always counts as visible.
class TApplicationWindow : public QObject {
    Q_OBJECT

public:
    explicit TApplicationWindow(QWidget& mainWindow);
    ~TApplicationWindow() override;

    // The minimize notification: runs at the end of every minimize of the application (the
    // main window's title bar, the window manager, Minimize()), but not while it is minimized.
    std::function<void()> OnMinimize;

    // True while the program has a taskbar button.
    bool Visible() const { return FVisible; }
    // Removes the taskbar button, and brings it back.
    void Hide();
    void Show();
    // When the application is minimized: shows a minimized or hidden main window normally
    // again, with its taskbar button or (taskbarButton false) without it for now. Otherwise
    // nothing.
    void Restore(bool taskbarButton);
    // Minimizes the application, as a start-up with the minimized show command does.
    void Minimize();
    // Brings the main window to the foreground and gives it the focus, for the player's action
    // at time (the X server's; 0: none known, and the toolkit's last event stands for it).
    void BringToForeground(std::uint32_t time);
    bool Minimized() const { return FMinimized; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Apply();
    void RequestActivation();

    QWidget& FMain;
    bool FVisible = true;
    bool FMinimized = false;
    // The main window has been on the screen since it was last shown.
    bool FOnScreen = false;
    // The time of the activation to ask for once the main window is on the screen (0: none).
    std::uint32_t FActivation = 0;
};
