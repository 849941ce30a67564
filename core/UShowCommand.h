#pragma once

// How the desktop asked the program to show its window. X11 has no show command of its own;
// the X toolkit conventions -iconic and -maximized on the command line stand for it.
enum class TShowCommand { Normal, Maximized, MinimizedNoActivate };

// Reads (and removes) the show-command conventions from the arguments; the last one wins.
TShowCommand TakeShowCommand(int& argc, char** argv);
