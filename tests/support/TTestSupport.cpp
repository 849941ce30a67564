/*
 * Gives the tests surroundings they can control: temporary directories, a clock they set, day
 * files that refuse writes, and waits with a time limit. The directory and the failing file tie
 * their cleanup to their lifetime, so a test that stops early still tidies up. What depends on the
 * system is written twice, for Windows and for POSIX, behind the same declarations. Arrived builds
 * on Eventually, which polls a condition instead of trusting a fixed delay.
 */
#include "TTestSupport.h"

#include "EQueltError.h"
#include "UGameServer.h"
#include "UTCPClient.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

#ifdef _WIN32
#include <random>
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#ifdef _WIN32
TTempDir::TTempDir() {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        FPath = std::filesystem::temp_directory_path() / ("quelt-test-" + std::to_string(random()));
        // create_directory returns false when the name is already taken, and the loop then draws
        // another number; other errors throw.
        if (std::filesystem::create_directory(FPath))
            return;
    }
    throw std::runtime_error("no fresh temporary directory");
}
#else
TTempDir::TTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quelt-test-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's in place, so the pattern is the real path
    // afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    FPath = pattern;
}
#endif

TTempDir::~TTempDir() {
    std::error_code ignored;
    // A test may have taken permissions away from the directory; without them its entries could
    // not be listed or removed. The error_code overloads keep filesystem errors from being thrown
    // out of the destructor.
    std::filesystem::permissions(FPath, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(FPath, ignored);
}

TLocalTime TTestTime::Now() {
    ++Readings;
    if (Queue.empty())
        return Current;
    // With 23:59 and 00:00 queued, the readings are 23:59, 00:00, 00:00 and so on. Once the queue
    // is empty, a test can set Current directly again.
    Current = Queue.front();
    if (Queue.size() > 1)
        Queue.pop_front();
    else
        Queue.clear();
    return Current;
}

// Binary mode keeps "\r\n" as it stands on Windows too. A file that cannot be opened reads as "".
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

#ifndef _WIN32
int RunUnprivileged(const std::function<int()>& fn, const std::filesystem::path& dirToOpen) {
    if (geteuid() != 0)
        return fn();
    // A directory made by mkdtemp is open to its owner alone, here root, so the child could not
    // enter it otherwise.
    std::filesystem::permissions(dirToOpen, std::filesystem::perms::all);
    const pid_t child = fork();
    if (child == 0) {
        // The group goes first: once the user is no longer root, the process may not change its
        // group.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(99);
        // _exit skips the exit handlers and static destructors copied from the parent. Only the
        // low eight bits of the result survive, and 99 and 98 already mean that the identity could
        // not be changed and that the child did not exit normally.
        _exit(fn());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}
#endif

bool Eventually(const std::function<bool()>& done, const std::function<void()>& step,
                std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // timeout of zero. The limit does not interrupt a done() or step() that blocks.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

#ifdef _WIN32
bool RunningUnderWine() {
    // Wine's ntdll exports this function and Windows' own does not.
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

const char* const TFailingDayFile::Message = "I/O error 32";

TFailingDayFile::TFailingDayFile(std::filesystem::path path) : FPath(std::move(path)) {
    // The share mode of 0 makes other attempts to open the file fail for as long as this handle is
    // open.
    FHolder = CreateFileA(FPath.string().c_str(), GENERIC_READ, 0, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    if (FHolder == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot hold " + FPath.string());
}

void TFailingDayFile::Mend() {
    // Runs its work once, since the destructor calls Mend again after a test has done so.
    if (std::exchange(FMended, true))
        return;
    // The handle must be closed before the removal, because it shares the file with nobody, not
    // even for deletion.
    CloseHandle(FHolder);
    std::filesystem::remove(FPath);
}
#else
bool RunningUnderWine() {
    return false;
}

const char* const TFailingDayFile::Message = "I/O error 28";

TFailingDayFile::TFailingDayFile(std::filesystem::path path) : FPath(std::move(path)) {
    // /dev/full can be opened like a file but fails every write with "no space left".
    std::filesystem::create_symlink("/dev/full", FPath);
}

void TFailingDayFile::Mend() {
    if (std::exchange(FMended, true))
        return;
    // Removes the link itself, not the device it points to.
    std::filesystem::remove(FPath);
}
#endif

TFailingDayFile::~TFailingDayFile() {
    Mend();
}

long ResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            // The kernel gives the figure in units of 1024 bytes: 2048 becomes 2097152.
            return value * 1024;
        }
        status.ignore(1 << 20, '\n');
    }
    return 0;
}

std::string ErrorMessage(const std::function<void()>& call) {
    try {
        call();
    } catch (const EQueltError& e) {
        return e.what();
    }
    return "";
}

bool Arrived(TGameServer& server, TTCPClient& client, const std::string& bytes) {
    server.Send(bytes);
    if (!server.WaitUntilSent(std::chrono::seconds(5)) ||
        !Eventually([&] { return client.Readable(); }, [] {}))
        return false;
    // Readable can hold as soon as the first bytes are there, so the pause gives the rest of a
    // longer text time to follow.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return true;
}
