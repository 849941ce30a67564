// The program's start-up: the application, the main window, and the message loop.

#include "UApplication.h"
#include "UCaretBlink.h"
#include "UDesign.h"
#include "UMain.h"
#include "UPlatformChoice.h"
#include "UScreenScale.h"
#include "UShowCommand.h"
#include "UTimeSource.h"

#include <QApplication>

int main(int argc, char** argv) {
    const TShowCommand show = TakeShowCommand(argc, argv);
    // The connect needs nothing of the toolkit: made first, it does not wait behind the
    // toolkit's start-up (the display, fonts, the bus), and the window takes its outcome.
    auto client = std::make_unique<TTCPClient>();
    client->Host = Design::Host;
    client->Port = Design::Port;
    const std::exception_ptr connectFailure = client->TryConnect(TServerSession::ConnectTimeout);
    // Qt offers the program to assistive technology only when a screen reader runs as it
    // starts; a player may start one later. The bridge is kept on, and the announcer asks the
    // session bus itself whether a reader listens (TReaderStatus). Set to 0, this variable keeps
    // Qt's own choice.
    if (qEnvironmentVariableIsEmpty("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    PreferX11Platform();
    const double scaleFactor = TakeQtScaling();
    QApplication qt(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/MAINICON")));
    // The launcher's name: a Wayland desktop matches the window to it, and so its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(QUELT_APP_ID));
    TApplication application(QCoreApplication::applicationFilePath(), scaleFactor);
    TCaretBlink caret;
    TSystemTimeSource time;

    TfQuelt fQuelt(application, time, std::move(client), connectFailure);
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
