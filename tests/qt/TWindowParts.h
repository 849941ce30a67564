#pragma once

#include "UApplicationWindow.h"
#include "UMain.h"

#include <QTimer>

// The main window's parts as Qt's object tree holds them: its poll timer, and what carries its
// taskbar button.
inline QTimer& Timer1(TfQuelt& window) {
    return *window.findChild<QTimer*>(QStringLiteral("Timer1"));
}
inline TApplicationWindow& ApplicationWindow(TfQuelt& window) {
    return *window.findChild<TApplicationWindow*>();
}
