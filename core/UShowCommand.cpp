/*
 * Picks the window's show options out of the command line and closes the gaps they leave, so that
 * later argument parsing does not see them.
 */
#include "UShowCommand.h"

#include <cstring>

TShowCommand TakeShowCommand(int& argc, char** argv) {
    TShowCommand command = TShowCommand::Normal;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-iconic") == 0 || std::strcmp(argv[i], "--iconic") == 0)
            command = TShowCommand::MinimizedNoActivate;
        else if (std::strcmp(argv[i], "-maximized") == 0 ||
                 std::strcmp(argv[i], "--maximized") == 0)
            command = TShowCommand::Maximized;
        else
            argv[kept++] = argv[i];
    }
    // For "prog -iconic a -maximized" kept ends at 2: prog and a remain, and the result is
    // Maximized. The null keeps the shortened list terminated like the original argv.
    argc = kept;
    argv[argc] = nullptr;
    return command;
}
