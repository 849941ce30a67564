/*
 * Answers a player's lines with fixed text and keeps no state between them, so a reply depends on
 * its line alone. Greeting shows the room and the first prompt; Answer then picks a reply by the
 * line's first word, in any case. Replies end with the "> " prompt, except the farewell, which
 * sets the reply's second member instead.
 */
#include "UDemoRealm.h"

#include <cctype>

namespace DemoRealm {
namespace {

const char* const Room = "The Lantern Yard\r\n"
                         "  Cobbles glisten under a ring of paper lanterns. A well stands in\r\n"
                         "  the middle; an archway leads north to the market.\r\n"
                         "  Exits: north\r\n";

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

std::string Greeting() {
    return std::string("Welcome to the Quelt demo realm.\r\n"
                       "Type 'help' for the commands.\r\n\r\n") +
           Room + "> ";
}

TGameServer::Reply Answer(std::string_view line) {
    const std::string word = Lower(line.substr(0, line.find(' ')));
    // "say hi all" gives "hi all"; a bare "say" gives an empty rest and still gets its reply.
    const std::string_view rest =
        line.find(' ') == line.npos ? std::string_view() : line.substr(line.find(' ') + 1);
    if (word == "help")
        return {"Commands: help, look, say <text>, north, quit\r\n> "};
    if (word == "look" || word == "l")
        return {std::string(Room) + "> "};
    if (word == "say")
        return {"You say, '" + std::string(rest) + "'\r\n> "};
    if (word == "north" || word == "n")
        return {"A market stall keeper waves you back: the market opens tomorrow.\r\n> "};
    if (word == "quit")
        return {"Farewell, traveller. Come back soon!\r\n", true};
    // A line that starts with a space also lands here, since its first word is empty.
    if (word.empty())
        return {"> "};
    return {"Huh? Type 'help' for the commands.\r\n> "};
}

} // namespace DemoRealm
