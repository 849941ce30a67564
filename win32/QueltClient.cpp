// The Windows program's start-up: the application, the main window, and the message loop.

#include "UDesign.h"
#include "UMain.h"
#include "UTimeSource.h"
#include "UWin32Application.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    // Held until the process ends, so that the installer knows Quelt runs (and Quelt.exe cannot
    // be replaced) from the first moment: during the connect and a failed start's box too, before
    // any window exists. Without it (the system short of handles) Quelt runs all the same.
    [[maybe_unused]] const HANDLE running = CreateMutexA(nullptr, FALSE, Design::RunningMutex);
    TWin32Application application(instance);
    auto client = std::make_unique<TTCPClient>();
    client->Host = Design::Host;
    client->Port = Design::Port;
    // Connected before the window is made; the window's start-up takes the outcome.
    std::exception_ptr connectFailure = client->TryConnect(TServerSession::ConnectTimeout);
    TSystemTimeSource time;
    // A window the system would not make is reported in the error box, and the program ends.
    const std::unique_ptr<TfQuelt> fQuelt =
        TfQuelt::Create(application, time, std::move(client), std::move(connectFailure));
    if (!fQuelt)
        return 1;
    if (fQuelt->Closed())
        return 0;
    fQuelt->Show(showCommand);
    return application.Run();
}
