#include "UEchoWatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

struct EchoCase {
    std::vector<std::string> Chunks;
    bool ServerEchoes;
};

TEST(EchoWatchTest, FollowsWillAndWontEchoAcrossChunks) {
    const std::vector<EchoCase> cases = {
        {{"Password: \xff\xfb\x01"s}, true},
        {{"\xff\xfb\x01pw\xff\xfc\x01"s}, false},
        {{"x\xff"s, "\xfb\x01"s}, true},            // split after IAC
        {{"x\xff\xfb"s, "\x01y"s}, true},           // split before the option
        {{"\xff"s, "\xfb"s, "\x01"s}, true},        // one byte per chunk
        {{"\xff\xff\xfb\x01"s}, false},             // IAC IAC is a data byte 255
        {{"\xff\xfd\x01\xff\xfb\x01"s}, true},      // DO ECHO first: its option byte is skipped
        {{"\xff\xfb\x03"s}, false},                 // WILL SUPPRESS-GO-AHEAD is not about echo
        {{"\xff\xfb\x01"s, "\xff\xfe\x01"s}, true}, // DONT ECHO is the other direction
        {{"\xfb\x01"s}, false},
    };
    for (const EchoCase& c : cases) {
        TEchoWatch watch;
        for (const std::string& chunk : c.Chunks)
            watch.Feed(chunk);
        std::string shown;
        for (const auto& chunk : c.Chunks)
            shown += "[" + chunk + "]";
        EXPECT_EQ(watch.ServerEchoes(), c.ServerEchoes) << ::testing::PrintToString(shown);
    }
}

} // namespace
