#pragma once

#include "IWindowShell.h"
#include "UAutomation.h"
#include "UDesign.h"
#include "UTCPClient.h"
#include "UWin32Application.h"
#include "UWin32Memo.h"
#include "UWindowController.h"

#include <windows.h>

#include <shellapi.h>

#include <exception>
#include <functional>
#include <memory>

// The main window of the Windows program: the output pane, the bottom panel with the input
// line, the File menu, the poll timer and the TCP client. Its handlers turn the system's
// messages into the window's rules (TWindowController), which talk back through the shell's
// primitives, and report errors through the application's top-level handler.
class TfQuelt : private IWindowShell {
public:
    static constexpr UINT WM_TRAYICON = Design::IconCallbackMessage;
    static constexpr char Enter = TWindowController::Enter;
    static constexpr UINT_PTR Timer1 = 1;
    static constexpr UINT Quit1 = 100; // the menu item's command

    // Says text to assistive technology: a UI Automation notification (Notify), unless the
    // program is made with another speaker.
    using TSpeaker = std::function<void(const std::string& text, TAutomation::Kind kind)>;

    // Builds the window from its design, hidden, and runs FormCreate with the outcome of the
    // client's connect (null: it connected; an unconnected client connects now). When it failed
    // the window is closed again before it was ever shown (see Closed()). Throws EWin32Error
    // when the system will not make the window or its controls.
    TfQuelt(TWin32Application& application, ITimeSource& time, std::unique_ptr<TTCPClient> client,
            std::exception_ptr connectFailure, TSpeaker speaker = nullptr);
    // The program's start: the application window, then the main window, through the
    // application's top-level handler; null when either failed, the error box shown.
    static std::unique_ptr<TfQuelt> Create(TWin32Application& application, ITimeSource& time,
                                           std::unique_ptr<TTCPClient> client,
                                           std::exception_ptr connectFailure = nullptr,
                                           TSpeaker speaker = nullptr);
    ~TfQuelt() override;
    TfQuelt(const TfQuelt&) = delete;
    TfQuelt& operator=(const TfQuelt&) = delete;

    bool Closed() const { return FClosed; }
    // Shows the window as the program's show command asks (SW_SHOWMAXIMIZED, SW_SHOWMINNOACTIVE,
    // else normally).
    void Show(int showCommand);

    HWND Handle() const { return FHandle; }
    TWin32Memo& MemoOutput() const { return *FMemoOutput; }
    HWND Pnl1() const { return FPanel; }
    HWND EditInput() const { return FInput; }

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
    void TrayIconNotify(WPARAM wParam, LPARAM lParam);
    void FormDestroy();

private:
    // IWindowShell
    IOutputPane& Pane() override { return *FMemoOutput; }
    bool PaneHasSelection() override { return FMemoOutput->HasSelection(); }
    void CopyPaneSelection() override { FMemoOutput->Copy(); }
    std::size_t PaneLineCount() override { return FMemoOutput->Lines().LineCount(); }
    std::string PaneLine(std::size_t line) override { return FMemoOutput->Lines().Line(line); }
    void PutOnClipboard(const std::string& text) override;
    int DoubleClickTime() override { return int(GetDoubleClickTime()); }
    std::string InputText() override;
    bool InputHasSelection() override;
    void SetInputText(const std::string& text) override;
    void SetInputMasked(bool masked) override;
    TKeyboard KeyboardAt() override;
    void FocusInput() override;
    void CloseWindow() override { SendMessageA(FHandle, WM_CLOSE, 0, 0); }
    bool ErrorBoxOpen() override { return FApplication.ErrorBoxOpen(); }
    void ReportError(std::exception_ptr error) override {
        FApplication.HandleException(std::move(error));
    }
    void Announce(const std::string& lines) override;
    void AnnounceRecent(const std::string& line) override;
    // Not inside a menu's own loop, which runs the messages itself: taken here, its keys would go
    // to the focused control instead of the menu.
    void ProcessPendingEvents() override {
        if (KeyboardAt() != TKeyboard::Menu)
            FApplication.ProcessMessages();
    }
    void SetTimerEnabled(bool enabled) override;
    void Sleep(int milliseconds) override { ::Sleep(DWORD(milliseconds)); }
    // IWindowShell's tray
    bool WindowVisible() override { return IsWindowVisible(FHandle) != FALSE; }
    bool AddIcon() override;
    void DeleteIcon() override;
    // The notification area keeps a second click to itself: the icon goes at once.
    void DeleteIconAfterClick() override;
    bool TaskbarButtonVisible() override { return FApplication.Visible(); }
    void HideTaskbarButton() override { FApplication.Hide(); }
    void ShowTaskbarButton() override { FApplication.Show(); }
    void HideWindow() override { ShowWindow(FHandle, SW_HIDE); }
    // The minimized application window is that already.
    void MinimizeToTaskbar() override {}
    // The taskbar button is the application window's, which comes back with it: the rules ask
    // for it (TTaskbarButton::GivesWayToTheIcon).
    void RestoreWindow(bool taskbarButton) override;

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l);
    static LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM w, LPARAM l);
    static LRESULT CALLBACK InputProc(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT Handle(UINT message, WPARAM w, LPARAM l);
    // What the input line holds, as its UTF-16 units.
    std::u16string InputCharacters() const;
    // Ctrl+Backspace (before) and Ctrl+Delete in the input line: the selection, or the word
    // before or after the caret, by the Linux input line's rule; the whole line that way while
    // masked, whose words are not shown.
    void DeleteWord(bool before);
    void CreateControls();
    // The design rule at a resolution: the fonts and the panel's measures, set on the controls.
    void ApplyDesignFonts(int dpi);
    // Sends the window its own size again, so that the controls take their places.
    void LayOut();
    void ResolutionChanged(int dpi, const RECT* suggested);
    // Alt and a digit (a recent line said again), a review key or the review's copy key.
    bool SayKey(const MSG& message);
    void Notify(const std::string& text, TAutomation::Kind kind);
    static UINT TaskbarCreated();
    void IconsLost();
    void DeleteFonts();
    void FormClose();
    // Tab and Shift+Tab between the two tab stops.
    bool TabBetweenStops(const MSG& message);
    void SetUpIcon();

    TWin32Application& FApplication;
    std::unique_ptr<TTCPClient> FTCPClient;
    TSpeaker FSpeak;
    HWND FHandle = nullptr;
    std::unique_ptr<TWin32Memo> FMemoOutput;
    std::unique_ptr<TWindowController> FRules; // over the memo, once it is made
    HWND FPanel = nullptr, FInput = nullptr;
    WNDPROC FInputDefault = nullptr;
    HFONT FWindowFont = nullptr, FMemoFont = nullptr, FInputFont = nullptr;
    int FPanelHeight = Design::PanelHeight;
    int FInputInset = Design::InputInset;
    NOTIFYICONDATAA FIconData{};
    HICON FAppIcon = nullptr;
    bool FIconShown = false;
    HWND FFocused = nullptr; // the control that had the focus when the window was deactivated
    bool FActivated = false;
    bool FInMenu = false;
    bool FClosed = false;
    bool FShown = false; // the message loop runs
};
