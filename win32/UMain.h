#pragma once

#include "ISessionWindow.h"
#include "UAutomation.h"
#include "UDesign.h"
#include "UEventLoop.h"
#include "UServerSession.h"
#include "UTCPClient.h"
#include "UTickSpeech.h"
#include "UTrayRules.h"
#include "UWin32Application.h"
#include "UWin32Memo.h"

#include <windows.h>

#include <shellapi.h>

#include <functional>
#include <memory>

// The main window of the Windows program: the output pane, the bottom panel with the input
// line, the File menu, the poll timer and the TCP client. Its handlers carry the session's logic
// into session/ and report errors through the application's top-level handler.
class TfQuelt : private ISessionWindow, private ITray {
public:
    static constexpr UINT WM_TRAYICON = Design::IconCallbackMessage;
    static constexpr char Enter = '\r';
    static constexpr UINT_PTR Timer1 = 1;
    static constexpr UINT Quit1 = 100; // the menu item's command

    // Builds the window from its design, hidden, and runs FormCreate, which takes the outcome of
    // the client's connect. When it failed the window is closed again before it was ever shown
    // (see Closed()). Throws EWin32Error when the system will not make the window or its
    // controls.
    TfQuelt(TWin32Application& application, ITimeSource& time, std::unique_ptr<TTCPClient> client);
    // The program's start: the application window, then the main window, through the
    // application's top-level handler; null when either failed, the error box shown.
    static std::unique_ptr<TfQuelt> Create(TWin32Application& application, ITimeSource& time,
                                           std::unique_ptr<TTCPClient> client);
    ~TfQuelt() override;
    TfQuelt(const TfQuelt&) = delete;
    TfQuelt& operator=(const TfQuelt&) = delete;

    bool Closed() const { return FClosed; }
    // Shows the window as the program's show command asks (SW_SHOWMAXIMIZED, SW_SHOWMINNOACTIVE,
    // else normally).
    void Show(int showCommand);

    HWND Handle() const { return FHandle; }
    // Says text to assistive technology: a UI Automation notification (Notify) unless set
    // otherwise, as a test does to hear what would be said.
    std::function<void(const std::string& text, TAutomation::Kind kind)> Speak =
        [this](const std::string& text, TAutomation::Kind kind) { Notify(text, kind); };
    TWin32Memo& MemoOutput() const { return *FMemoOutput; }
    HWND Pnl1() const { return FPanel; }
    HWND EditInput() const { return FInput; }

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
    void TrayIconNotify(WPARAM wParam, LPARAM lParam);
    void FormDestroy();

private:
    // ISessionWindow, and ITray's WindowVisible
    IOutputPane& OutputPane() override { return *FSpeech; }
    bool WindowVisible() override { return IsWindowVisible(FHandle) != FALSE; }
    void SetInputMasked(bool masked) override;
    void FocusInput() override;
    void CloseWindow() override { SendMessageA(FHandle, WM_CLOSE, 0, 0); }
    // ITray
    bool AddIcon() override;
    void DeleteIcon() override;
    bool TaskbarButtonVisible() override { return FApplication.Visible(); }
    void HideTaskbarButton() override { FApplication.Hide(); }
    void ShowTaskbarButton() override { FApplication.Show(); }
    void HideWindow() override { ShowWindow(FHandle, SW_HIDE); }
    // The minimized application window is that already.
    void MinimizeToTaskbar() override {}
    void RestoreWindow() override;

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l);
    static LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM w, LPARAM l);
    static LRESULT CALLBACK InputProc(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT Handle(UINT message, WPARAM w, LPARAM l);
    void CreateControls();
    void ApplyDesignFonts();
    // What a screen reader says: each tick's new lines, and a recent line on Alt and a digit.
    void AnnounceShown();
    void SayRecentLine(int n);
    bool SayKey(const MSG& message);
    void Notify(const std::string& text, TAutomation::Kind kind);
    static UINT TaskbarCreated();
    void IconsLost();
    void DeleteFonts();
    bool CopyPaneSelection();
    void FormClose();
    // Tab and Shift+Tab between the two tab stops.
    bool TabBetweenStops(const MSG& message);
    void SetUpIcon();

    TWin32Application& FApplication;
    std::unique_ptr<TTCPClient> FTCPClient;
    HWND FHandle = nullptr;
    TEventLoop FLoop{FApplication, FHandle, Timer1};
    TServerSession FSession;
    std::unique_ptr<TWin32Memo> FMemoOutput;
    std::unique_ptr<TTickSpeech> FSpeech; // over the memo: what the session appends to
    HWND FPanel = nullptr, FInput = nullptr;
    WNDPROC FInputDefault = nullptr;
    HFONT FWindowFont = nullptr, FMemoFont = nullptr, FInputFont = nullptr;
    int FPanelHeight = Design::PanelHeight;
    int FInputInset = Design::InputInset;
    NOTIFYICONDATAA FIconData{};
    HICON FAppIcon = nullptr;
    bool FIconShown = false;
    TTrayRules FTray{*this};
    HWND FFocused = nullptr; // the control that had the focus when the window was deactivated
    bool FActivated = false;
    bool FInMenu = false;
    bool FClosed = false;
    bool FShown = false; // the message loop runs
};
