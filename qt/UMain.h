#pragma once

#include "ISessionWindow.h"
#include "UApplicationWindow.h"
#include "UDesign.h"
#include "UEventLoop.h"
#include "UNotifyIcon.h"
#include "UServerSession.h"
#include "UTCPClient.h"
#include "UTickSpeech.h"

#include <QMainWindow>
#include <QTimer>

#include <memory>

class TAnnouncer;
class TApplication;
class TSecretEntry;
class TMemoPane;
class QLineEdit;
class TMemo;
class QFrame;
namespace Ui {
class TfQuelt;
}

// The main window: the output pane, the input line, the File menu, the poll timer and the TCP
// client. Its handlers carry the session's logic into session/ and report errors through the
// application's top-level handler.
class TfQuelt : public QMainWindow, private ISessionWindow, private ITray {
    Q_OBJECT

public:
    // The key that submits the input line.
    static constexpr char Enter = '\r';

    // Builds the window from its design and runs FormCreate, which connects the client (or
    // takes the outcome of its early connect). When the connect fails the window is closed again
    // before it was ever shown (see Closed()). icons: the notification area to use (the
    // desktop's own by default).
    TfQuelt(TApplication& application, ITimeSource& time, std::unique_ptr<TTCPClient> client,
            TNotifyArea::ViewFactory icons = TNotifyArea::DesktopFactory());
    // The same with a client of its own for host:port.
    TfQuelt(TApplication& application, ITimeSource& time, const std::string& host, int port,
            TNotifyArea::ViewFactory icons = TNotifyArea::DesktopFactory());
    ~TfQuelt() override;

    // True once the window has closed; after a failed start-up, the program ends at once.
    bool Closed() const { return FClosed; }

    TMemo* MemoOutput() const;
    QLineEdit* EditInput() const;
    QFrame* Pnl1() const;
    QAction* Quit1() const;
    // Whether the input line is keeping a password prompt's answer out of sight.
    bool InputMasked() const;
    QTimer& Timer1() { return FTimer1; }
    TTCPClient& TCPClient() { return *FTCPClient; }
    TApplicationWindow& ApplicationWindow() { return FApplicationWindow; }
    TNotifyArea& NotifyArea() { return FNotifyArea; }
    const TNotifyIconData& IconData() const { return FIconData; }

    // Start-up with the minimized show command: the application minimizes instead of showing.
    void StartMinimized() { FApplicationWindow.Minimize(); }

    // The handlers, in the order of the event table.
    void FormCreate();
    void FormShow();
    void FormResize();
    void Timer1Timer();
    void Quit1Click();
    // A key typed into the input line; Enter submits the line. Returns true when the key was
    // swallowed.
    bool EditInputKeyPress(char key);
    void FormActivate();
    void AppMinimize();
    void TrayIconNotify(TIconMouse mouse);
    void FormDestroy();

signals:
    // The window has closed: the program ends.
    void Finished();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ISessionWindow, and ITray's WindowVisible
    IOutputPane& OutputPane() override;
    bool WindowVisible() override { return isVisible(); }
    void SetInputMasked(bool masked) override;
    void FocusInput() override;
    void CloseWindow() override { close(); }
    // ITray
    bool AddIcon() override;
    void DeleteIcon() override;
    bool TaskbarButtonVisible() override { return FApplicationWindow.Visible(); }
    void HideTaskbarButton() override { FApplicationWindow.Hide(); }
    void ShowTaskbarButton() override { FApplicationWindow.Show(); }
    void HideWindow() override { hide(); }
    void MinimizeToTaskbar() override;
    void RestoreWindow() override;

    void ApplyDesignFonts();
    bool CopyPaneSelection();
    void AnnounceShown();
    void SayRecentLine(int n);
    void SetUpIcon();

    std::unique_ptr<Ui::TfQuelt> FUi;
    std::unique_ptr<TMemoPane> FPane;
    std::unique_ptr<TTickSpeech> FSpeech; // over FPane: what the session appends to
    TApplication& FApplication;
    std::unique_ptr<TTCPClient> FTCPClient;
    QTimer FTimer1;
    TEventLoop FLoop{FTimer1};
    TServerSession FSession;
    TNotifyArea FNotifyArea;
    TApplicationWindow FApplicationWindow;
    TNotifyIconData FIconData;
    TTrayRules FTray{*this};
    TAnnouncer* FAnnouncer = nullptr; // children of the window
    TSecretEntry* FSecret = nullptr;
    bool FActivated = false;
    bool FClosed = false;
    int FInputInset = Design::InputInset;
};
