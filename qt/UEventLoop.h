#pragma once

#include "ISessionLoop.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <thread>

// The session's event loop in the Qt program: Qt's own, and the main window's poll timer.
class TEventLoop : public ISessionLoop {
public:
    explicit TEventLoop(QTimer& timer) : FTimer(timer) {}

    void ProcessPendingEvents() override { QCoreApplication::processEvents(); }
    void SetTimerEnabled(bool enabled) override {
        if (enabled)
            FTimer.start();
        else
            FTimer.stop();
    }
    void Sleep(int milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }

private:
    QTimer& FTimer;
};
