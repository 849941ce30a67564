// What speech leaves out of a received line, and how much of it is kept.

#include "UTickSpeech.h"

#include "TTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(TickSpeechTest, TelnetCommandsAndControlCharactersAreNotSpoken) {
    const struct {
        std::string Received, Spoken;
    } cases[] = {
        {"You see a lantern.", "You see a lantern."},
        {"\xff\xfb\x01Password: ", "Password: "}, // IAC WILL ECHO
        {"\xff\xfc\x01", ""},                     // IAC WONT ECHO
        {"a\xff\xfd\x18"
         "b\xff\xfe\x1f"
         "c",
         "abc"}, // DO and DONT with options
        {"\xff\xfa\x18\x01\xff\xf0"
         "after",
         "after"},                         // a whole subnegotiation
        {"\xff\xfa\x18 unterminated", ""}, // cut off: all of it
        {"\xff\xf9"
         "GA\xff\xf1!",
         "GA!"}, // two-byte commands
        {"100\xff\xff"
         "%",
         "100\xff%"},                                     // IAC IAC is the byte 255
        {"end\xff", "end"},                               // a command cut off at the end
        {"\x1b[31mred\x1b[0m\tx\r\x07", "[31mred[0mx"},   // control characters
        {"caf\xe9 \x85\x9f\xa0", "caf\xe9 \x85\x9f\xa0"}, // Windows-1252 stays: \x85 is ...
        {"a\x81\x8d\x8f\x90\x9d"
         "b\x7f",
         "ab"},                       // its undefined bytes are control
        {"two\nlines", "two\nlines"}, // line breaks stay
    };
    for (const auto& c : cases)
        EXPECT_EQ(TTickSpeech::Spoken(c.Received), c.Spoken) << c.Received;
}

TEST(TickSpeechTest, ShowsEveryLineAndSpeaksThoseThatSaySomething) {
    TRecordingPane pane;
    TTickSpeech speech(pane);
    for (const char* line : {"north", "", "  ", "\xff\xfc\x01", "south"})
        speech.AppendLine("10:00 ", line);
    EXPECT_EQ(pane.Lines.size(), 5u);
    EXPECT_EQ(speech.TakeShown(), "north\nsouth");
    EXPECT_EQ(speech.TakeShown(), "");
    EXPECT_EQ(speech.Recent(1), "south");
    EXPECT_EQ(speech.Recent(2), "north");
    EXPECT_EQ(speech.Recent(3), "");
    EXPECT_EQ(speech.Recent(0), "");
}

TEST(TickSpeechTest, KeepsATicksWorthForSpeechNobodyTakesAndTheLastTenLines) {
    TRecordingPane pane;
    TTickSpeech speech(pane);
    const int count = int(5 * TTickSpeech::MaxShown);
    for (int i = 0; i < count; ++i)
        speech.AppendLine("10:00 ", std::to_string(i));
    const std::string said = speech.TakeShown();
    EXPECT_EQ(said.substr(0, said.find('\n')), std::to_string(count - TTickSpeech::MaxShown));
    EXPECT_EQ(said.substr(said.rfind('\n') + 1), std::to_string(count - 1)) << "the newest kept";
    EXPECT_EQ(speech.Recent(TTickSpeech::RecentKept), std::to_string(count - 10));
    EXPECT_EQ(speech.Recent(TTickSpeech::RecentKept + 1), "");
}

} // namespace

// The stamp goes by its shape, whatever the locale's separator: a byte, a digit or a blank among
// them, or none; a line without one keeps its text.
TEST(TickSpeechTest, APaneLineSaysItsTextWithoutTheStamp) {
    const std::pair<std::string, std::string> cases[] = {
        {"09:05 north", "north"},
        {"0905 north", "north"},
        {"09.05 north", "north"},
        {"09505 north", "north"},      // the separator a digit
        {"09 05 north", "north"},      // the separator a blank
        {"0905 3 trolls", "3 trolls"}, // no separator, the text a number
        {"09:05 12:30 the bell", "12:30 the bell"},
        {"09:05  two blanks", " two blanks"},
        {"09:05 \xff\xfb\x01", ""},
        {"09:05 \x07  ", ""},
        {"09:05 ", ""},
        {"north", "north"},
        {"09:5 x", "09:5 x"},
    };
    for (const auto& [line, said] : cases)
        EXPECT_EQ(TTickSpeech::Said(line), said) << line;
}
