#pragma once

// What the benchmarks feed the session core with: a busy server's chunk, a clock that stands
// still, a pane that only counts, and a shell that does nothing.

#include "ISessionLoop.h"
#include "ISessionWindow.h"
#include "UOutputPane.h"
#include "UTimeSource.h"

#include <cstddef>
#include <string>

// 1024 bytes of 80-character lines, as a busy server sends them.
inline std::string Chunk() {
    std::string chunk;
    while (chunk.size() < 1024)
        chunk += std::string(78, 'm') + "\r\n";
    chunk.resize(1024);
    return chunk;
}

class TFixedTime : public ITimeSource {
public:
    TLocalTime Now() override { return {2024, 6, 15, 12, 0}; }
    std::optional<std::string> TimeSeparator() override { return ":"; }
};

class TDiscardPane : public IOutputPane {
public:
    void AppendLine(std::string_view stamp, std::string_view text) override {
        Seen += stamp.size() + text.size();
    }
    std::size_t Seen = 0;
};

class TIdleHost : public ISessionWindow, public ISessionLoop {
public:
    TDiscardPane Pane;
    IOutputPane& OutputPane() override { return Pane; }
    bool WindowVisible() override { return true; }
    void SetInputMasked(bool) override {}
    void FocusInput() override {}
    void CloseWindow() override {}
    void ProcessPendingEvents() override {}
    void SetTimerEnabled(bool) override {}
    void Sleep(int) override {}
};
