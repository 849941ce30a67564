// The notification-icon handlers of the main window, with a notification area that records
// its icons. The desktop's own tray is exercised end to end (tests/e2e/test_tray.py).

#include "UMain.h"

#include "TTestSupport.h"
#include "TWindowParts.h"
#include "UApplication.h"
#include "UGameServer.h"

#include <gtest/gtest.h>

#include "UMemo.h"
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QStyleHints>
#include <QTest>

namespace {

using namespace std::chrono_literals;

struct TRecordedIcon : INotifyIconView {
    TRecordedIcon(int& added, const bool& present, QString tip)
        : Added(added), Shown(present), Tip(std::move(tip)) {
        ++Added;
    }
    ~TRecordedIcon() override { --Added; }
    bool Present() const override { return Shown; }
    int& Added;
    const bool& Shown;
    QString Tip;
};

class MainTrayTest : public ::testing::Test {
protected:
    TTempDir Dir;
    TGameServer Server;
    TTestTime Time;
    TApplication App{QString::fromStdString(Dir.Path().string() + "/quelt")};
    int Icons = 0; // icons shown now
    int Adds = 0;  // successful adds so far
    QString Tip;
    const QWidget* IconWindow = nullptr; // the last icon record's window and picture
    QIcon Icon;
    TNotifyArea::TReports Reports;
    bool TrayPresent = true;
    bool IconPresent = true; // a tray shows the icon that was added
    std::unique_ptr<TfQuelt> Window;

    void Create() {
        Window = std::make_unique<TfQuelt>(
            App, Time, "127.0.0.1", Server.Port(),
            [this](const TNotifyIconData& data,
                   TNotifyArea::TReports reports) -> std::unique_ptr<INotifyIconView> {
                if (!TrayPresent)
                    return nullptr;
                Reports = std::move(reports);
                ++Adds;
                Tip = data.Tip;
                IconWindow = data.Window;
                Icon = data.Icon;
                return std::make_unique<TRecordedIcon>(Icons, IconPresent, Tip);
            });
        ASSERT_FALSE(Window->Closed());
    }

    void ShowAndActivate() {
        Window->show();
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    }

    // The mouse over the icon, as the tray reports it off X11 (with no server time).
    void Click(TIconMouse mouse) {
        Reports.Mouse(mouse, 0);
        QApplication::processEvents();
    }

    // The icon goes once the double-click time after the restoring click has passed.
    bool IconGone() {
        return QTest::qWaitFor([&] { return Icons == 0; });
    }

    void TearDown() override { Window.reset(); }
};

TEST_F(MainTrayTest, TheIconIsTheProgramsWithItsTipFromTheFirstActivationOn) {
    Create();
    EXPECT_EQ(Icons, 0); // not shown before the first activation
    ShowAndActivate();
    ASSERT_EQ(Icons, 1);
    EXPECT_EQ(IconWindow, Window.get());
    EXPECT_FALSE(Icon.isNull());
    const QImage image(QStringLiteral(":/MAINICON"));
    EXPECT_EQ(image.size(), QSize(32, 32));
    EXPECT_LE(image.colorCount(), 16);
    EXPECT_GT(image.colorCount(), 0);
    EXPECT_EQ(Tip, "Quelt client");
}

// On X11 the taskbar button stays beside the icon while the window is shown: window managers
// offer their own minimize only to a window on the taskbar.
TEST_F(MainTrayTest, TheFirstActivationShowsTheIconBesideTheTaskbarButton) {
    Create();
    ShowAndActivate();
    EXPECT_EQ(Icons, 1);
    EXPECT_EQ(Tip, "Quelt client");
    EXPECT_TRUE(ApplicationWindow(*Window).Visible());

    // Only once per run: a later activation adds nothing after the icon went.
    Click(TIconMouse::LeftUp);
    EXPECT_TRUE(IconGone());
    Window->clearFocus();
    // No window active, as after a click elsewhere; Qt 6.5 deprecates the call, with no other.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(nullptr);
    QT_WARNING_POP
    ShowAndActivate();
    EXPECT_EQ(Icons, 0);
    EXPECT_EQ(Adds, 1);
}

TEST_F(MainTrayTest, MinimizingLeavesOnlyTheIconAndOnlyALeftClickOrDoubleClickBringsItBack) {
    Create();
    ShowAndActivate();
    Timer1(*Window).stop(); // the focus must come from the window being shown, not a tick
    for (const TIconMouse ignored :
         {TIconMouse::Move, TIconMouse::LeftDown, TIconMouse::RightDown, TIconMouse::RightUp,
          TIconMouse::RightDouble, TIconMouse::MiddleDown, TIconMouse::MiddleUp,
          TIconMouse::MiddleDouble}) {
        for (const TIconMouse restore : {TIconMouse::LeftUp, TIconMouse::LeftDouble}) {
            Window->showMinimized();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !Window->isVisible(); }));
            EXPECT_EQ(Icons, 1);
            EXPECT_FALSE(ApplicationWindow(*Window).Visible());

            Click(ignored);
            EXPECT_FALSE(Window->isVisible()) << int(ignored);
            EXPECT_EQ(Icons, 1);

            Click(restore);
            EXPECT_TRUE(Window->isVisible()) << int(restore);
            EXPECT_FALSE(Window->isMinimized());
            EXPECT_TRUE(IconGone());
            EXPECT_TRUE(ApplicationWindow(*Window).Visible()); // the taskbar button is back
            EXPECT_EQ(Window->focusWidget(), Window->EditInput());
            Window->MemoOutput()->setFocus();
        }
    }
}

// A window manager may hold a new window iconic for a moment before it first shows it (mutter 48
// does, for a session's first X11 program). That is no player's minimize: the window must not
// go into the icon before anyone saw it. Once it has been on the screen, a minimize hides it.
TEST_F(MainTrayTest, AMinimizeBeforeTheWindowWasEverOnTheScreenHidesNothing) {
    Create();
    Window->setWindowState(Qt::WindowMinimized); // as the window manager reports it
    QApplication::processEvents();
    EXPECT_EQ(Icons, 0);
    EXPECT_FALSE(ApplicationWindow(*Window).Minimized());
    EXPECT_TRUE(ApplicationWindow(*Window).Visible());

    Window->setWindowState(Qt::WindowNoState);
    ShowAndActivate();
    EXPECT_EQ(Icons, 1);
    Window->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Window->isVisible(); }));
    EXPECT_TRUE(ApplicationWindow(*Window).Minimized());
}

// The second click of a double click lands on the icon, in whichever order the release and the
// double click come: the window stays shown with the keyboard in the input line, and the icon
// goes only after the double-click time. A minimize before then keeps it.
TEST_F(MainTrayTest, TheIconTakesADoubleClicksSecondClickAndThenGoes) {
    Create();
    ShowAndActivate();
    Timer1(*Window).stop();
    const int doubleClick = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    for (const auto& clicks :
         {std::vector<TIconMouse>{TIconMouse::LeftDown, TIconMouse::LeftUp, TIconMouse::LeftDown,
                                  TIconMouse::LeftDouble, TIconMouse::LeftUp},
          std::vector<TIconMouse>{TIconMouse::LeftDouble, TIconMouse::LeftUp,
                                  TIconMouse::LeftUp}}) {
        Window->showMinimized();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Window->isVisible(); }));
        QElapsedTimer since;
        since.start();
        for (const TIconMouse mouse : clicks) {
            Click(mouse);
            QTest::qWait(20);
        }
        EXPECT_TRUE(Window->isVisible());
        EXPECT_EQ(Window->focusWidget(), Window->EditInput());
        EXPECT_EQ(Icons, 1); // still there for the second click
        ASSERT_TRUE(IconGone());
        EXPECT_GE(since.elapsed(), doubleClick);
        EXPECT_TRUE(Window->isVisible());
        Window->MemoOutput()->setFocus();
    }
    // Minimized again within the double-click time, the window hides into the icon, which stays.
    Window->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Window->isVisible(); }));
    Click(TIconMouse::LeftUp);
    Window->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Window->isVisible(); }));
    QTest::qWait(doubleClick + 200);
    EXPECT_EQ(Icons, 1);
}

TEST_F(MainTrayTest, AClickWhileShownOnlyRemovesTheIcon) {
    Create();
    ShowAndActivate();
    Click(TIconMouse::LeftUp);
    EXPECT_TRUE(Window->isVisible());
    EXPECT_TRUE(IconGone());
    EXPECT_TRUE(ApplicationWindow(*Window).Visible());
}

TEST_F(MainTrayTest, StartedMinimizedOnlyTheIconShowsUntilTheFirstClick) {
    Create();
    Window->StartMinimized();
    QApplication::processEvents();
    EXPECT_FALSE(Window->isVisible());
    EXPECT_EQ(Icons, 1);
    Click(TIconMouse::LeftUp);
    EXPECT_TRUE(Window->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->EditInput()->hasFocus(); }));
    QTest::qWait(50);
    // The window came back with its taskbar button, and the click removed the icon.
    EXPECT_TRUE(IconGone());
    EXPECT_TRUE(ApplicationWindow(*Window).Visible());
}

TEST_F(MainTrayTest, WhileHiddenTicksGoOnReceivingAndLogging) {
    Create();
    ShowAndActivate();
    Window->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Window->isVisible(); }));
    Server.Send("while away\r\n");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Window->MemoOutput()->Text() == "09:05 while away\n"; }));
    EXPECT_EQ(ReadFile(Dir.Path() / "quelt240615.log"), "09:05 while away\r\n");
}

TEST_F(MainTrayTest, DestroyingTheWindowRemovesTheIcon) {
    Create();
    ShowAndActivate();
    ASSERT_EQ(Icons, 1);
    Window.reset();
    EXPECT_EQ(Icons, 0);
}

TEST_F(MainTrayTest, WithoutANotificationAreaMinimizingKeepsTheWindowOnTheTaskbar) {
    TrayPresent = false;
    Create();
    ShowAndActivate();
    EXPECT_TRUE(ApplicationWindow(*Window).Visible());
    Window->showMinimized();
    QTest::qWait(50);
    EXPECT_TRUE(Window->isVisible());
    EXPECT_TRUE(Window->isMinimized());
    EXPECT_TRUE(ApplicationWindow(*Window).Visible());

    Window->showNormal();
    QTest::qWait(50);
    EXPECT_FALSE(ApplicationWindow(*Window).Minimized());
}

// The tray ends while the window is hidden in it, and none takes the icon back: the window is
// minimized on the taskbar instead, and stays there at the next minimize, until a tray shows
// the icon again.
TEST_F(MainTrayTest, ALostIconLeavesAnOrdinaryMinimizeWithTheTaskbarButton) {
    Create();
    ShowAndActivate();
    Window->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Window->isVisible(); }));
    IconPresent = false;
    Reports.Lost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->isVisible(); }));
    EXPECT_TRUE(Window->isMinimized());
    EXPECT_TRUE(ApplicationWindow(*Window).Visible());

    Window->showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ApplicationWindow(*Window).Minimized(); }));
    Window->showMinimized();
    QTest::qWait(50);
    EXPECT_TRUE(Window->isVisible()) << "not hidden into an icon no tray shows";
    EXPECT_TRUE(ApplicationWindow(*Window).Visible());

    IconPresent = true;
    Window->showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ApplicationWindow(*Window).Minimized(); }));
    Window->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Window->isVisible(); }));
    EXPECT_FALSE(ApplicationWindow(*Window).Visible());
}

TEST_F(MainTrayTest, WithoutANotificationAreaAMinimizedStartIsIconic) {
    TrayPresent = false;
    Create();
    Window->StartMinimized();
    QApplication::processEvents();
    EXPECT_TRUE(Window->isVisible());
    EXPECT_TRUE(Window->isMinimized());
    // Minimized, it keeps its name for assistive technology.
    QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(Window.get());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->text(QAccessible::Name), "Quelt Client 0.1");
}

} // namespace
