#pragma once

#include <string>

// The system's own description of a Windows error number, in the user's language, ending in a
// period; "System error." where the system has none.
std::string DescribeSystemError(unsigned long code);
