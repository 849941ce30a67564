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
    void AppendLine(std::string_view stamp, std::string_view text) override {
        Lines.push_back(std::string(stamp) + std::string(text));
    }
};

// The socket errors the tests provoke, as this system numbers them.
#ifdef _WIN32
inline constexpr int ResetCode = 10054;
inline constexpr const char* RefusedError = "Socket Error # 10061\r\nConnection refused.";
inline constexpr const char* ResetError = "Socket Error # 10054\r\nConnection reset by peer.";
#else
inline constexpr int ResetCode = 104;
inline constexpr const char* RefusedError = "Socket Error # 111\r\nConnection refused.";
inline constexpr const char* ResetError = "Socket Error # 104\r\nConnection reset by peer.";
#endif

// Wine reports a connection the peer reset as closed in order (recv returns 0), where Windows
// itself reports the reset; the tests of a received reset cannot run there.
bool RunningUnderWine();

// Makes writes to a day file fail with an error that has no name of its own, until mended: a
// full disk on POSIX (the file is a link to /dev/full), a file another program holds open
// without sharing on Windows. Mending leaves no file behind.
class TFailingDayFile {
public:
    explicit TFailingDayFile(std::filesystem::path path);
    ~TFailingDayFile();
    TFailingDayFile(const TFailingDayFile&) = delete;
    TFailingDayFile& operator=(const TFailingDayFile&) = delete;
    void Mend();
    // What the log reports.
    static const char* const Message;

private:
    std::filesystem::path FPath;
    void* FHolder = nullptr;
    bool FMended = false;
};

std::string ReadFile(const std::filesystem::path& path);

// The process's resident memory in bytes (Linux: /proc/self/status), 0 where it is not known.
long ResidentBytes();
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

#ifndef _WIN32
// Runs fn in a child process as an unprivileged user when the tests run as root, so that file
// permissions apply; returns the child's exit code (fn's result).
int RunUnprivileged(const std::function<int()>& fn, const std::filesystem::path& dirToOpen);
#endif

class TGameServer;
class TTCPClient;

// What the program's error that call throws says, or "" when it throws none.
std::string ErrorMessage(const std::function<void()>& call);

// Has the fixture server send bytes and waits until the client's socket holds them, all of
// them (a moment more); false when they never came.
bool Arrived(TGameServer& server, TTCPClient& client, const std::string& bytes);

// Waits until done() holds or timeout passes, calling step() in between.
bool Eventually(const std::function<bool()>& done, const std::function<void()>& step,
                std::chrono::milliseconds timeout = std::chrono::seconds(5));
