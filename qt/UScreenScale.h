#pragma once

// Qt would scale the whole window by the desktop's resolution (the Xft.dpi that GNOME, KDE and
// Xfce set from their scaling setting) and by a factor the user set for Qt, which moves and
// grows the designed frame with it. The window lays itself out by its own design rule, in the
// screen's pixels, instead. Called before the QApplication is made, this turns Qt's scaling
// off and takes the user's factor (QT_SCALE_FACTOR, and the first screen's QT_SCREEN_SCALE_FACTORS
// entry) out of the environment; it returns that factor (1 when none is set), which the window
// applies to the screen's resolution.
double TakeQtScaling();
