#pragma once

// On a Wayland session Qt would pick its Wayland platform, where the program never hears that
// its window was minimized and cannot drop or bring back its taskbar entry: the window could
// never hide into the notification-area icon. Where the session also offers X11 (Xwayland, as
// GNOME's and KDE's do), the program asks Qt for X11 first, which reports both, and Wayland if
// X11 will not take it. A platform the user chose (QT_QPA_PLATFORM) stays. Called before the
// QApplication is made.
void PreferX11Platform();
