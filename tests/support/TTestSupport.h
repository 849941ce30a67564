#pragma once

#include "UOutputPane.h"
#include "UTimeSource.h"

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// A fresh directory under the system's temporary directory, removed with everything in it.
class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    const std::filesystem::path& Path() const { return FPath; }
    // The path with a trailing separator, as the log's prefix wants it.
    std::string Prefix() const { return FPath.string() + "/"; }

private:
    std::filesystem::path FPath;
};

// A clock that tests set: a fixed time, or a queue of times handed out one per reading (the
// last one repeats).
class TTestTime : public ITimeSource {
public:
    TLocalTime Current{2024, 6, 15, 9, 5};
    std::deque<TLocalTime> Queue;
    std::optional<std::string> Separator = ":";
    int Readings = 0;

    TLocalTime Now() override;
    std::optional<std::string> TimeSeparator() override { return Separator; }
};

class TRecordingPane : public IOutputPane {
public:
    std::vector<std::string> Lines;
    void AppendLine(std::string_view line) override { Lines.emplace_back(line); }
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

// Runs fn in a child process as an unprivileged user when the tests run as root, so that file
// permissions apply; returns the child's exit code (fn's result).
int RunUnprivileged(const std::function<int()>& fn, const std::filesystem::path& dirToOpen);

// Waits until done() holds or timeout passes, calling step() in between.
bool Eventually(const std::function<bool()>& done, const std::function<void()>& step,
                std::chrono::milliseconds timeout = std::chrono::seconds(5));
