#pragma once

#include "UGameServer.h"

#include <string>
#include <string_view>

// The bundled demo game: a greeting and a handful of commands, enough for a newcomer to see a
// live session. Lines go out with CR LF, as a real game server sends them.
namespace DemoRealm {

std::string Greeting();
TGameServer::Reply Answer(std::string_view line);

} // namespace DemoRealm
