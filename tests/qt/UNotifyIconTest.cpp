#include "UNotifyIcon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

namespace {

// Records what the mouse did over the icon, and when, as the window hears it.
class TRecordingWindow : public QWidget {
public:
    std::vector<std::pair<TIconMouse, std::uint32_t>> Got;
    int Lost = 0;
    bool event(QEvent* e) override {
        if (e->type() == TNotifyIconEvent::EventType()) {
            const auto* notify = static_cast<TNotifyIconEvent*>(e);
            Got.emplace_back(notify->Mouse, notify->Time);
            return true;
        }
        if (e->type() == TNotifyIconLostEvent::EventType()) {
            ++Lost;
            return true;
        }
        return QWidget::event(e);
    }
};

struct TView : INotifyIconView {
    // Alive counts the views in existence, so a test can tell when the area destroys one. Both
    // members are references: changing the fixture's Present alters the answer of a view already
    // made.
    TView(int& alive, const bool& present) : Alive(alive), Shown(present) { ++Alive; }
    ~TView() override { --Alive; }
    bool Present() const override { return Shown; }
    int& Alive;
    const bool& Shown;
};

class NotifyAreaTest : public ::testing::Test {
protected:
    // Must stay declared before Area: members are destroyed in reverse order, and a view still
    // held by Area then decrements this counter.
    int Alive = 0;
    bool Present = true;
    TNotifyArea::TReports Reports;
    TRecordingWindow Window;
    TNotifyArea Area{[this](const TNotifyIconData&, TNotifyArea::TReports r) {
        Reports = std::move(r);
        return std::make_unique<TView>(Alive, Present);
    }};
    TNotifyIconData Data;

    void SetUp() override { Data.Window = &Window; }
};

TEST_F(NotifyAreaTest, AddingTwiceOrDeletingWhatIsNotShownChangesNothing) {
    EXPECT_TRUE(Area.Add(Data));
    EXPECT_FALSE(Area.Add(Data));
    EXPECT_EQ(Alive, 1);
    EXPECT_TRUE(Area.Delete(Data));
    EXPECT_FALSE(Area.Delete(Data));
    EXPECT_EQ(Alive, 0);
    EXPECT_FALSE(Area.Shown(Data));
}

// Each with the X server's time it came at, which the window hands the window manager when the
// click brings it back; the highest times wrap around to the lowest.
TEST_F(NotifyAreaTest, TheMouseOverTheIconIsPostedToTheWindowWithItsTime) {
    ASSERT_TRUE(Area.Add(Data));
    Reports.Mouse(TIconMouse::LeftDown, 0xFFFFFFF0);
    Reports.Mouse(TIconMouse::LeftUp, 5);
    EXPECT_TRUE(Window.Got.empty()); // posted, not sent from inside the icon's handler
    QApplication::processEvents();
    EXPECT_EQ(Window.Got, (std::vector<std::pair<TIconMouse, std::uint32_t>>{
                              {TIconMouse::LeftDown, 0xFFFFFFF0}, {TIconMouse::LeftUp, 5}}));
}

// An icon that no tray shows is added, but not shown, until one does.
TEST_F(NotifyAreaTest, AnIconNoTrayShowsIsNotShownAndItsLossIsPosted) {
    ASSERT_TRUE(Area.Add(Data));
    Present = false;
    EXPECT_FALSE(Area.Shown(Data));
    // Still refused: the view exists though no tray shows it, so Add goes by what was added and
    // Shown by Present.
    EXPECT_FALSE(Area.Add(Data));
    Reports.Lost();
    EXPECT_EQ(Window.Lost, 0);
    QApplication::processEvents();
    EXPECT_EQ(Window.Lost, 1);
    Present = true;
    EXPECT_TRUE(Area.Shown(Data));
}

TEST_F(NotifyAreaTest, NothingIsPostedToAWindowThatIsGone) {
    auto window = std::make_unique<TRecordingWindow>();
    TNotifyIconData data;
    data.Window = window.get();
    ASSERT_TRUE(Area.Add(data));
    window.reset();
    Reports.Mouse(TIconMouse::LeftUp, 1);
    QApplication::processEvents();
    EXPECT_TRUE(Area.Delete(data));
}

TEST(NotifyAreaNoneTest, WithoutANotificationAreaAddFails) {
    // A factory that returns null makes Add fail and leaves nothing shown.
    TNotifyArea none([](const TNotifyIconData&, TNotifyArea::TReports) { return nullptr; });
    TNotifyIconData data;
    EXPECT_FALSE(none.Add(data));
    EXPECT_FALSE(none.Shown(data));
}

} // namespace
