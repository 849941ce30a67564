// The program's start-up: the application, the main window, and the message loop.

#include "UApplication.h"
#include "UMain.h"
#include "UShowCommand.h"
#include "UTimeSource.h"

#include <QApplication>

#ifndef QUELT_HOST
#define QUELT_HOST "localhost"
#endif

int main(int argc, char** argv) {
    const TShowCommand show = TakeShowCommand(argc, argv);
    QApplication qt(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/MAINICON")));
    TApplication application(QCoreApplication::applicationFilePath());
    TSystemTimeSource time;

    TfQuelt fQuelt(application, time, QUELT_HOST, 4000);
    if (fQuelt.Closed())
        return 0;
    switch (show) {
    case TShowCommand::Maximized:
        fQuelt.showMaximized();
        fQuelt.activateWindow();
        break;
    case TShowCommand::MinimizedNoActivate:
        fQuelt.StartMinimized();
        break;
    case TShowCommand::Normal:
        // Shown normally, a new program's window is also the active one, whatever the window
        // manager would otherwise decide.
        fQuelt.show();
        fQuelt.activateWindow();
        break;
    }
    // The main window may be hidden in the notification area: only its closing ends the loop.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&fQuelt, &TfQuelt::Finished, &qt, &QApplication::quit);
    return QApplication::exec();
}
