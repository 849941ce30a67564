#pragma once

#include "IWindowShell.h"
#include "UApplicationWindow.h"
#include "UDesign.h"
#include "UNotifyIcon.h"
#include "UTCPClient.h"
#include "UWindowController.h"

#include <QMainWindow>
#include <QTimer>

#include <cstdint>
#include <exception>
#include <memory>

class TAnnouncer;
class TApplication;
class TSecretEntry;
class TMemoPane;
class QLineEdit;
class TMemo;
class QFrame;
class QKeyEvent;
namespace Ui {
class TfQuelt;
}

// The main window: the output pane, the input line, the File menu, the poll timer and the TCP
// client. Its handlers turn Qt's events into the window's rules (TWindowController), which talk
// back through the shell's primitives, and report errors through the application's top-level
// handler.
class TfQuelt : public QMainWindow, private IWindowShell {
    Q_OBJECT

public:
    // The key that submits the input line.
    static constexpr char Enter = TWindowController::Enter;

    // Builds the window from its design and runs FormCreate with the outcome of the client's
    // connect (null: it connected). When the connect failed the window is closed again before it
    // was ever shown (see Closed()). icons: the notification area to use (the desktop's own by
    // default).
    TfQuelt(TApplication& application, ITimeSource& time, std::unique_ptr<TTCPClient> client,
            std::exception_ptr connectFailure,
            TNotifyArea::ViewFactory icons = TNotifyArea::DesktopFactory());
    // The same with a client of its own, connected to host:port.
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

    // Start-up with the minimized show command: the application minimizes instead of showing.
    void StartMinimized() { FApplicationWindow.Minimize(); }

    // The handlers, in the order of the event table.
    void FormCreate(std::exception_ptr connectFailure);
    void FormShow();
    void FormResize();
    void Timer1Timer();
    void Quit1Click();
    // A key typed into the input line; Enter submits the line. Returns true when the key was
    // swallowed.
    bool EditInputKeyPress(char key);
    void FormActivate();
    void AppMinimize();
    // time: the X server's time of the mouse's action (0 off X11).
    void TrayIconNotify(TIconMouse mouse, std::uint32_t time);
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
    // IWindowShell
    IOutputPane& Pane() override;
    bool PaneHasSelection() override;
    void CopyPaneSelection() override;
    std::size_t PaneLineCount() override;
    std::string PaneLine(std::size_t line) override;
    void PutOnClipboard(const std::string& text) override;
    int DoubleClickTime() override;
    std::string InputText() override;
    bool InputHasSelection() override;
    void SetInputText(const std::string& text) override;
    void SetInputMasked(bool masked) override;
    TKeyboard KeyboardAt() override;
    void FocusInput() override;
    void CloseWindow() override { close(); }
    bool ErrorBoxOpen() override;
    void ReportError(std::exception_ptr error) override;
    void Announce(const std::string& lines) override;
    void AnnounceRecent(const std::string& line) override;
    void ProcessPendingEvents() override;
    void SetTimerEnabled(bool enabled) override;
    void Sleep(int milliseconds) override;
    // IWindowShell's tray
    bool WindowVisible() override { return isVisible(); }
    bool AddIcon() override;
    void DeleteIcon() override;
    void DeleteIconAfterClick() override;
    bool TaskbarButtonVisible() override { return FApplicationWindow.Visible(); }
    void HideTaskbarButton() override { FApplicationWindow.Hide(); }
    void ShowTaskbarButton() override { FApplicationWindow.Show(); }
    void HideWindow() override { hide(); }
    void MinimizeToTaskbar() override;
    void RestoreWindow(bool taskbarButton) override;

    void ApplyDesignFonts();
    // Alt and a digit of the digit row, a review key or the review's copy key: the rules' call
    // made. True when the key was one of them.
    bool SayKey(const QKeyEvent& key);
    void SetUpIcon();

    std::unique_ptr<Ui::TfQuelt> FUi;
    std::unique_ptr<TMemoPane> FPane;
    TApplication& FApplication;
    std::unique_ptr<TTCPClient> FTCPClient;
    QTimer* FTimer1 = nullptr;        // children of the window
    QTimer* FIconGoes = nullptr;      // the icon's removal after the click that restored the window
    TAnnouncer* FAnnouncer = nullptr; // each tick's lines
    TAnnouncer* FRecentAnnouncer = nullptr; // a line asked for again
    TSecretEntry* FSecret = nullptr;
    TNotifyArea FNotifyArea;
    TApplicationWindow FApplicationWindow;
    TNotifyIconData FIconData;
    std::unique_ptr<TWindowController> FRules;
    std::uint32_t FIconTime = 0; // the X server's time of the icon's mouse being handled
    bool FActivated = false;
    bool FClosed = false;
    int FInputInset = Design::InputInset;
};
