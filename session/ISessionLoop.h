#pragma once

// What the server session needs of the program's event loop and its poll timer.
class ISessionLoop {
public:
    virtual ~ISessionLoop() = default;

    // Lets the window events that are waiting run now, and returns.
    virtual void ProcessPendingEvents() = 0;
    // Switches the poll timer off or on; on starts a fresh interval.
    virtual void SetTimerEnabled(bool enabled) = 0;
    // Blocks for the given time without letting events run.
    virtual void Sleep(int milliseconds) = 0;
};
