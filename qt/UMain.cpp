#include "UMain.h"

#include "UAnnouncer.h"
#include "UAnsiText.h"
#include "UApplication.h"
#include "UDesignRule.h"
#include "UFirstLine.h"
#include "UFrameFit.h"
#include "UFramePlacement.h"
#include "UMemoPane.h"
#include "USecretEntry.h"
#include "ui_UMain.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QScreen>
#include <QStyleHints>

#include <chrono>
#include <thread>
#include <utility>

namespace {

constexpr QRect DesignFrame(Design::Left, Design::Top, Design::OuterWidth, Design::OuterHeight);

TScreenRect ScreenRect(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

// The frame to open with: the design, counted from the primary monitor's corner and kept within
// its work area (the available geometry follows the desktop's _NET_WORKAREA). Taken once, at
// the start: a panel or a monitor that comes later moves nothing.
QRect StartFrame() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return DesignFrame;
    const TScreenRect frame = FittedFrame(ScreenRect(DesignFrame), ScreenRect(screen->geometry()),
                                          ScreenRect(screen->availableGeometry()));
    return QRect(frame.Left, frame.Top, frame.Width, frame.Height);
}

QFont DesignFont(const QStringList& families, int pixelHeight) {
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixelHeight);
    font.setStyleHint(families.contains(QStringLiteral("Courier New")) ? QFont::TypeWriter
                                                                       : QFont::SansSerif);
    return font;
}

std::unique_ptr<TTCPClient> ClientFor(const std::string& host, int port) {
    auto client = std::make_unique<TTCPClient>();
    client->Host = host;
    client->Port = port;
    return client;
}

} // namespace

TfQuelt::TfQuelt(TApplication& application, ITimeSource& time, const std::string& host, int port,
                 TNotifyArea::ViewFactory icons)
    : TfQuelt(application, time, ClientFor(host, port), nullptr, std::move(icons)) {}

TfQuelt::TfQuelt(TApplication& application, ITimeSource& time, std::unique_ptr<TTCPClient> client,
                 std::exception_ptr connectFailure, TNotifyArea::ViewFactory icons)
    : FUi(std::make_unique<Ui::TfQuelt>()), FApplication(application),
      FTCPClient(std::move(client)), FNotifyArea(std::move(icons)), FApplicationWindow(*this) {
    // A client handed over unconnected and without a failure connects now.
    FUi->setupUi(this);
    setWindowTitle(QString::fromLatin1(Design::Title));
    // A minimized window is named by its icon text, to screen readers among others: without
    // one it would be a nameless frame in their window lists.
    setWindowIconText(windowTitle());
    FPane = std::make_unique<TMemoPane>(*FUi->MemoOutput);
    FAnnouncer = new TAnnouncer(this);
    // A line asked for again has a notification of its own: with Qt 6.4 a notification is said
    // by its name when it shows, and the next tick's lines, renaming the one notification within
    // 100 ms, took the line's place before the reader had read it.
    FRecentAnnouncer = new TAnnouncer(this);
    FRecentAnnouncer->setObjectName(QStringLiteral("RecentAnnouncer"));
    FRecentAnnouncer->Listening = [this] { return FAnnouncer->Listening(); };
    FSecret = new TSecretEntry(*EditInput());
    EditInput()->setValidator(new TFirstLine(EditInput()));
    IWindowShell& shell = *this;
    FRules = std::make_unique<TWindowController>(shell, *FTCPClient, time,
                                                 application.ExecutableDirectory(),
                                                 TTaskbarButton::StaysWhileShown);
    ApplyDesignFonts();
    // Before the window manager frames the window, the outer rectangle is all there is to ask
    // for; the placement corrects it once the frame is known.
    const QRect frame = StartFrame();
    move(frame.topLeft());
    resize(frame.size());
    new TFramePlacement(*this, frame); // a child of the window, gone with it

    EditInput()->installEventFilter(this);
    MemoOutput()->installEventFilter(this);
    Pnl1()->installEventFilter(this);
    connect(Quit1(), &QAction::triggered, this,
            [this] { FApplication.Guard([this] { Quit1Click(); }); });

    // A coarse timer may fire up to 5 % late, and every late tick delays the server's text.
    FIconGoes = new QTimer(this);
    FIconGoes->setSingleShot(true);
    connect(FIconGoes, &QTimer::timeout, this, [this] {
        FApplication.Guard([this] {
            DeleteIcon();
            FRules->IconGoneAfterClick();
        });
    });
    FTimer1 = new QTimer(this);
    FTimer1->setObjectName(QStringLiteral("Timer1"));
    FTimer1->setTimerType(Qt::PreciseTimer);
    FTimer1->setInterval(Design::TickMs);
    connect(FTimer1, &QTimer::timeout, this,
            [this] { FApplication.Guard([this] { Timer1Timer(); }); });
    FTimer1->start();

    FApplication.Guard([&] { FormCreate(connectFailure); });
}

TfQuelt::~TfQuelt() {
    FApplication.Guard([this] { FormDestroy(); });
}

TMemo* TfQuelt::MemoOutput() const {
    return FUi->MemoOutput;
}
QLineEdit* TfQuelt::EditInput() const {
    return FUi->EditInput;
}
QFrame* TfQuelt::Pnl1() const {
    return FUi->pnl1;
}
QAction* TfQuelt::Quit1() const {
    return FUi->Quit1;
}
bool TfQuelt::InputMasked() const {
    return FSecret->Masked();
}

// The window font follows the screen, and the controls follow the font's text (TDesignRule),
// in the screen's pixels: Qt's own scaling is off (TakeQtScaling).
void TfQuelt::ApplyDesignFonts() {
    TDesignRule rule(qRound(logicalDpiY() * FApplication.ScaleFactor()));
    const QFont windowFont =
        DesignFont({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                    QStringLiteral("Arial")},
                   rule.WindowFontHeight());
    setFont(windowFont);
    rule.SetTextHeight(QFontMetrics(windowFont).height());
    const QStringList mono{QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")};
    MemoOutput()->setFont(DesignFont(mono, rule.Scaled(Design::MemoFontHeight)));
    EditInput()->setFont(DesignFont(mono, rule.Scaled(Design::InputFontHeight)));
    Pnl1()->setFixedHeight(rule.Scaled(Design::PanelHeight));
    FInputInset = rule.Scaled(Design::InputInset);
}

void TfQuelt::FormCreate(std::exception_ptr connectFailure) {
    if (FRules->Start(std::move(connectFailure)))
        SetUpIcon();
}

void TfQuelt::FormShow() {
    FRules->Shown();
}

void TfQuelt::FormResize() {
    EditInput()->setGeometry(0, FInputInset, Pnl1()->width(), Pnl1()->height() - FInputInset);
}

void TfQuelt::Timer1Timer() {
    const TMemo::THeldRepaint drawnAtTheEnd(*MemoOutput());
    FRules->Tick();
}

void TfQuelt::Quit1Click() {
    FRules->Quit();
}

bool TfQuelt::EditInputKeyPress(char key) {
    return FRules->KeyPress(key);
}

void TfQuelt::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        FApplication.Guard([this] { FormShow(); });
}

void TfQuelt::closeEvent(QCloseEvent* event) {
    bool closed = false;
    FApplication.Guard([&] {
        FRules->Closing();
        closed = true;
    });
    if (!closed) {
        event->ignore();
        return;
    }
    event->accept();
    FClosed = true;
    FTimer1->stop();
    emit Finished();
}

bool TfQuelt::event(QEvent* event) {
    if (event->type() == TNotifyIconEvent::EventType()) {
        const auto* notify = static_cast<TNotifyIconEvent*>(event);
        FApplication.Guard([&] { TrayIconNotify(notify->Mouse, notify->Time); });
        return true;
    }
    if (event->type() == TNotifyIconLostEvent::EventType()) {
        FApplication.Guard([this] { FRules->IconLost(); });
        return true;
    }
    if (event->type() == QEvent::WindowActivate && !FActivated && !FClosed) {
        FActivated = true;
        FApplication.Guard([this] { FormActivate(); });
    }
    return QMainWindow::event(event);
}

bool TfQuelt::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Pnl1() && event->type() == QEvent::Resize) {
        FApplication.Guard([this] { FormResize(); });
    } else if ((watched == EditInput() || watched == MemoOutput()) &&
               event->type() == QEvent::KeyPress && SayKey(*static_cast<QKeyEvent*>(event))) {
        return true;
    } else if (watched == EditInput() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        bool copied = false;
        if (key->matches(QKeySequence::Copy))
            FApplication.Guard([&] { copied = FRules->CopyKey(); });
        if (copied)
            return true;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            bool swallowed = false;
            FApplication.Guard([&] { swallowed = EditInputKeyPress(Enter); });
            return swallowed;
        }
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) &&
            !(key->modifiers() & ~Qt::KeypadModifier)) {
            bool taken = false;
            FApplication.Guard([&] { taken = FRules->HistoryKey(key->key() == Qt::Key_Up); });
            return taken;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// The digits are the digit row's keys by their place, the X keycodes 10 to 19 (as the Windows
// program takes its virtual keys): on a French or Belgian keyboard that row gives "&", "é" and
// the like without Shift, which a match by symbol would type into the input line. Where the
// platform gives no keycode (0), the key's digit is taken. A keypad key is never one of them:
// Alt and the keypad's digits type a character by its code on Windows, and the keypad is a
// screen reader's own on the desktop layout.
bool TfQuelt::SayKey(const QKeyEvent& key) {
    if (key.modifiers() != Qt::AltModifier)
        return false;
    constexpr quint32 DigitRowOne = 10, DigitRowZero = 19;
    int recent = 0;
    if (key.nativeScanCode() >= DigitRowOne && key.nativeScanCode() <= DigitRowZero)
        recent = int(key.nativeScanCode() - DigitRowOne) + 1;
    else if (key.nativeScanCode() == 0 && key.key() >= Qt::Key_0 && key.key() <= Qt::Key_9)
        recent = key.key() == Qt::Key_0 ? 10 : key.key() - Qt::Key_0;
    if (recent > 0) {
        // A key a screen reader took first and handed on (Orca's keyboard grab) comes with no
        // time at all; the program's own steady clock measures such presses instead, or every
        // second press of a digit, however late, would be taken for a double press.
        static const QElapsedTimer steady = [] {
            QElapsedTimer started;
            started.start();
            return started;
        }();
        const auto pressedAt =
            key.timestamp() ? std::uint32_t(key.timestamp()) : std::uint32_t(steady.elapsed());
        FApplication.Guard([&] { FRules->SayRecentLine(recent, pressedAt); });
        return true;
    }
    const std::pair<Qt::Key, TReview> moves[] = {{Qt::Key_Up, TReview::Older},
                                                 {Qt::Key_Down, TReview::Newer},
                                                 {Qt::Key_Home, TReview::First},
                                                 {Qt::Key_End, TReview::Last}};
    for (const auto& [code, move] : moves)
        if (key.key() == code) {
            FApplication.Guard([&] { FRules->Review(move); });
            return true;
        }
    if (key.key() == Qt::Key_C) {
        FApplication.Guard([this] { FRules->CopyReviewLine(); });
        return true;
    }
    return false;
}

// An open menu keeps the keyboard, and so does the menu bar that a tap of Alt gave it: moving
// the focus behind either would cut the player's walk through the menu short, and have a screen
// reader announce the input line in the middle of it. A drag in the pane keeps it until the
// button is released.
TKeyboard TfQuelt::KeyboardAt() {
    if (QApplication::activePopupWidget() || FUi->MainMenu1->hasFocus())
        return TKeyboard::Menu;
    if (MemoOutput()->Pressed())
        return TKeyboard::Drag;
    return EditInput()->hasFocus() ? TKeyboard::Input : TKeyboard::Elsewhere;
}

// Qt selects the whole text for a Tab focus, as the rules want it.
void TfQuelt::FocusInput() {
    EditInput()->setFocus(Qt::TabFocusReason);
}

IOutputPane& TfQuelt::Pane() {
    return *FPane;
}

bool TfQuelt::PaneHasSelection() {
    return MemoOutput()->HasSelection();
}

void TfQuelt::CopyPaneSelection() {
    MemoOutput()->Copy();
}

std::size_t TfQuelt::PaneLineCount() {
    return MemoOutput()->Lines().LineCount();
}

std::string TfQuelt::PaneLine(std::size_t line) {
    return MemoOutput()->Lines().Line(line);
}

void TfQuelt::PutOnClipboard(const std::string& text) {
    QGuiApplication::clipboard()->setText(AnsiText(text));
}

int TfQuelt::DoubleClickTime() {
    return QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

std::string TfQuelt::InputText() {
    return AnsiBytes(FSecret->Text());
}

bool TfQuelt::InputHasSelection() {
    return EditInput()->hasSelectedText();
}

// setText, unlike clear(), leaves nothing for undo to bring back.
void TfQuelt::SetInputText(const std::string& text) {
    if (text.empty()) {
        FSecret->Clear();
        return;
    }
    EditInput()->setText(AnsiText(text));
}

void TfQuelt::SetInputMasked(bool masked) {
    FSecret->SetMasked(masked);
}

bool TfQuelt::ErrorBoxOpen() {
    return FApplication.ErrorBoxOpen();
}

void TfQuelt::ReportError(std::exception_ptr error) {
    FApplication.HandleException(std::move(error));
}

// A notification the screen reader says while the focus stays in the input line; a tick with
// nothing to say takes back what was shown before.
// Nobody listening, nothing is made to be said.
void TfQuelt::Announce(const std::string& lines) {
    if (lines.empty() || !FAnnouncer->Listening())
        FAnnouncer->Withdraw();
    else
        FAnnouncer->Announce(AnsiText(lines), TAnnouncer::TUrgency::Polite);
}

void TfQuelt::AnnounceRecent(const std::string& line) {
    if (FAnnouncer->Listening())
        FRecentAnnouncer->Announce(AnsiText(line), TAnnouncer::TUrgency::Assertive);
}

void TfQuelt::ProcessPendingEvents() {
    QCoreApplication::processEvents();
}

void TfQuelt::SetTimerEnabled(bool enabled) {
    if (enabled)
        FTimer1->start();
    else
        FTimer1->stop();
}

void TfQuelt::Sleep(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
