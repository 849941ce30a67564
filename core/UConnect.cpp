#include "USocket.h"

#include "EQueltError.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

// The connect as players' networks need it. A name often has an address that never answers
// (an IPv6 route that is broken at home is the common case), so the addresses race instead of
// each having the whole time to itself; and a resolver that never answers must not hold the
// program past its limit.
namespace Socket {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds AttemptDelay{250};

const char* const TimedOutText = "Connect timed out.";

struct TResolution {
    std::mutex Mutex;
    std::condition_variable Done;
    bool Finished = false;
    std::vector<Address> Found;
    std::exception_ptr Failure;
};

// The system's resolver has no time limit of its own: it runs on a thread that is left to end
// by itself when the connect stops waiting for it.
std::vector<Address> ResolveBy(const std::string& host, int port, Clock::time_point deadline) {
    auto resolution = std::make_shared<TResolution>();
    std::thread([resolution, host, port] {
        std::vector<Address> found;
        std::exception_ptr failure;
        try {
            found = Resolve(host, port);
        } catch (...) {
            failure = std::current_exception();
        }
        const std::lock_guard lock(resolution->Mutex);
        resolution->Found = std::move(found);
        resolution->Failure = failure;
        resolution->Finished = true;
        resolution->Done.notify_all();
    }).detach();
    std::unique_lock lock(resolution->Mutex);
    if (!resolution->Done.wait_until(lock, deadline, [&] { return resolution->Finished; }))
        throw EQueltError(TimedOutText);
    if (resolution->Failure)
        std::rethrow_exception(resolution->Failure);
    return std::move(resolution->Found);
}

// The resolver's order, but the families taken in turn, starting with the first one's.
std::vector<Address> Interleaved(const std::vector<Address>& found) {
    std::vector<Address> first, other, out;
    if (found.empty())
        return out;
    for (const Address& a : found)
        (a.Family == found.front().Family ? first : other).push_back(a);
    for (std::size_t i = 0; i < std::max(first.size(), other.size()); ++i) {
        if (i < first.size())
            out.push_back(first[i]);
        if (i < other.size())
            out.push_back(other[i]);
    }
    return out;
}

// What the attempts failed with, and the one to report: a refusal says the most (the server's
// host answered), a time-out next, any other failure after them.
class TFailures {
public:
    void Add(int error) {
        if (error == Refused)
            FRefused = true;
        else if (error == TimedOut)
            FTimedOut = true;
        else if (FOther == 0)
            FOther = error;
    }
    void AddTimeOut() { FTimedOut = true; }
    [[noreturn]] void Throw() const {
        if (FRefused || (!FTimedOut && FOther == 0))
            throw ESocketError(Refused, Describe(Refused));
        if (FTimedOut)
            throw EQueltError(TimedOutText);
        throw ESocketError(FOther, Describe(FOther));
    }

private:
    bool FRefused = false, FTimedOut = false;
    int FOther = 0;
};

// The connects still running; each one left when the race ends is closed.
class TAttempts {
public:
    ~TAttempts() {
        for (Handle h : FStarted)
            Close(h);
    }
    const std::vector<Handle>& Started() const { return FStarted; }
    bool Empty() const { return FStarted.empty(); }
    void Add(Handle h) { FStarted.push_back(h); }
    Handle Take(std::size_t index) {
        const Handle h = FStarted[index];
        FStarted.erase(FStarted.begin() + std::ptrdiff_t(index));
        return h;
    }

private:
    std::vector<Handle> FStarted;
};

int MsUntil(Clock::time_point when) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

} // namespace

Handle Connect(const std::string& host, int port, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    const std::vector<Address> found = ResolveBy(host, port, deadline);
    return ConnectAny(found, std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()));
}

Handle ConnectAny(const std::vector<Address>& found, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    const std::vector<Address> addresses = Interleaved(found);
    TAttempts attempts;
    TFailures failures;
    std::size_t next = 0;
    auto nextStart = Clock::now();
    for (;;) {
        if (next < addresses.size() && (attempts.Empty() || Clock::now() >= nextStart)) {
            int error = 0;
            const Handle h = StartConnect(addresses[next++], error);
            if (h == NoHandle) {
                failures.Add(error);
                continue; // the next address at once
            }
            attempts.Add(h);
            nextStart = Clock::now() + AttemptDelay;
        }
        if (attempts.Empty())
            failures.Throw(); // every address failed
        if (Clock::now() >= deadline) {
            failures.AddTimeOut();
            failures.Throw();
        }
        const auto until = next < addresses.size() ? std::min(deadline, nextStart) : deadline;
        std::vector<Answer> answers = AwaitConnects(attempts.Started(), MsUntil(until));
        // Highest index first, so that taking one out leaves the others' indices as they were.
        std::sort(answers.begin(), answers.end(),
                  [](const Answer& a, const Answer& b) { return a.Index > b.Index; });
        const auto won = std::find_if(answers.begin(), answers.end(),
                                      [](const Answer& a) { return a.Error == 0; });
        if (won != answers.end()) {
            const Handle h = attempts.Take(won->Index);
            Settle(h);
            return h;
        }
        for (const Answer& a : answers) {
            Close(attempts.Take(a.Index));
            failures.Add(a.Error);
            nextStart = Clock::now(); // a failure starts the next attempt at once
        }
    }
}

} // namespace Socket
