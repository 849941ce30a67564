#pragma once

// What the benchmarks feed the session core with: a busy server's chunk, a clock that stands
// still, a pane that only counts, and a shell that does nothing.

#include "ISessionHost.h"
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
    void AppendLine(std::string_view line) override { Seen += line.size(); }
    std::size_t Seen = 0;
};

class TIdleHost : public ISessionHost {
public:
    explicit TIdleHost(std::string directory) : FDirectory(std::move(directory)) {}
    TDiscardPane Pane;
    IOutputPane& OutputPane() override { return Pane; }
    bool WindowVisible() override { return true; }
    void SetInputMasked(bool) override {}
    void FocusInput() override {}
    void CloseWindow() override {}
    void ProcessPendingEvents() override {}
    void SetTimerEnabled(bool) override {}
    std::string ExecutableDirectory() override { return FDirectory; }
    void Sleep(int) override {}

private:
    std::string FDirectory;
};
