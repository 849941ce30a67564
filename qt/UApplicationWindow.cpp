#include "UApplicationWindow.h"

#include "UX11.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

// A child of the main window, which finds it there by its type.
TApplicationWindow::TApplicationWindow(QWidget& mainWindow)
    : QObject(&mainWindow), FMain(mainWindow) {
    FMain.installEventFilter(this);
    FMain.winId(); // the native window must exist for its taskbar state to be set
    if (QWindow* window = FMain.windowHandle())
        window->installEventFilter(this);
}

TApplicationWindow::~TApplicationWindow() = default;

void TApplicationWindow::Hide() {
    FVisible = false;
    Apply();
}

void TApplicationWindow::Show() {
    FVisible = true;
    Apply();
}

void TApplicationWindow::Restore(bool taskbarButton) {
    if (!FMinimized)
        return;
    FMinimized = false;
    FVisible = taskbarButton;
    Apply(); // while the window is still hidden, so that it is mapped with its button or none
    if (!FMain.isVisible() || FMain.isMinimized())
        FMain.showNormal();
}

void TApplicationWindow::Minimize() {
    if (FMinimized)
        return;
    FMinimized = true;
    if (OnMinimize)
        OnMinimize();
}

// Qt's X11 platform lets a window lose the focus only 400 ms after the window system took it
// (a focus may be coming back). A window hidden and shown again within that time still has the
// toolkit's focus but is no longer the active window of its widgets, and the focus coming back
// then changes nothing: no widget would have the focus, and a screen reader would not hear of
// the window's return. It is made the active window again itself. Qt 6.5 deprecates the call
// that does it in favour of activateWindow(), which asks the window system, and that is just
// what changes nothing here; the call still does its work on Qt 6.8.
//
// Qt stamps the map and its activation request with the time of the last X event it read, which
// is not the player's action: an event read while the click waited its turn is later, and a
// StatusNotifierItem's activation comes over D-Bus with no X event at all, so Qt's time is then
// whatever came before. A window manager's focus-stealing prevention weighs these times against
// the player's other actions, so the activation carries the action's own time, and the user
// time is set to it too: Qt has stamped its map by now, and the window's user time follows it. The
// activation waits, as Qt's own does, until the window is on the screen: a window manager may not
// manage a window yet whose map it has just been asked for.
void TApplicationWindow::BringToForeground(std::uint32_t time) {
    FMain.raise();
    const bool stamped = time && X11::Available();
    if (stamped)
        X11::SetUserTime(static_cast<X11::Window>(FMain.winId()), time);
    if (stamped && X11::ActivationSupported()) {
        FActivation = time;
        if (FOnScreen)
            RequestActivation();
    } else {
        FMain.activateWindow();
    }
    if (QGuiApplication::focusWindow() == FMain.windowHandle() && !FMain.isActiveWindow()) {
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QApplication::setActiveWindow(&FMain);
        QT_WARNING_POP
    }
}

void TApplicationWindow::RequestActivation() {
    const QWindow* active = QGuiApplication::focusWindow();
    X11::RequestActivation(static_cast<X11::Window>(FMain.winId()), FActivation,
                           active ? static_cast<X11::Window>(active->winId()) : 0);
    FActivation = 0;
}

// A hidden window's state is its property, read when it is mapped; a shown one's belongs to the
// window manager, which is asked instead. The expose after each map checks it arrived.
void TApplicationWindow::Apply() {
    if (!X11::Available())
        return;
    X11::SetSkipTaskbar(static_cast<X11::Window>(FMain.winId()), !FVisible, FMain.isVisible());
}

// Only a window that has been on the screen can have been minimized by its user. Mutter 48
// manages a new X11 window as iconic for a moment before it first shows it (while it starts its
// window frames' program, which the first X11 program of a session waits for), and Qt takes
// that for a minimize: hidden into the icon then, the window would never have been seen.
bool TApplicationWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &FMain && event->type() == QEvent::Hide) {
        FOnScreen = false;
        FActivation = 0;
    } else if (watched == FMain.windowHandle() && event->type() == QEvent::Expose &&
               FMain.windowHandle()->isExposed()) {
        FOnScreen = true;
        if (FActivation)
            RequestActivation();
    }
    if (watched == &FMain && event->type() == QEvent::WindowStateChange) {
        if (FMain.isMinimized() && !FMinimized && FOnScreen) {
            // The notification comes at the end of the minimize, once whoever minimized the
            // window (showMinimized() among them) has finished with it.
            FMinimized = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (FMinimized && OnMinimize)
                        OnMinimize();
                },
                Qt::QueuedConnection);
        } else if (FMinimized && FMain.isVisible() && !FMain.isMinimized()) {
            // Restored by other means than Restore(), e.g. from the taskbar.
            FMinimized = false;
            FVisible = true;
            Apply();
        }
    } else if (watched == FMain.windowHandle() && event->type() == QEvent::Expose &&
               FMain.isVisible() && X11::Available() &&
               X11::SkipsTaskbar(static_cast<X11::Window>(FMain.winId())) == FVisible) {
        Apply();
    }
    return QObject::eventFilter(watched, event);
}
