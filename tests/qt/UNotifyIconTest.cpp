#include "UNotifyIcon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

namespace {

// Records what the mouse did over the icon, as the window hears it.
class TRecordingWindow : public QWidget {
public:
    std::vector<TIconMouse> Got;
    bool event(QEvent* e) override {
        if (e->type() == TNotifyIconEvent::EventType()) {
            Got.push_back(static_cast<TNotifyIconEvent*>(e)->Mouse);
            return true;
        }
        return QWidget::event(e);
    }
};

struct TView : INotifyIconView {
    explicit TView(int& alive) : Alive(alive) { ++Alive; }
    ~TView() override { --Alive; }
    int& Alive;
};

class NotifyAreaTest : public ::testing::Test {
protected:
    int Alive = 0;
    TNotifyArea::Deliver Deliver;
    TRecordingWindow Window;
    TNotifyArea Area{[this](const TNotifyIconData&, TNotifyArea::Deliver d) {
        Deliver = std::move(d);
        return std::make_unique<TView>(Alive);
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

TEST_F(NotifyAreaTest, TheMouseOverTheIconIsPostedToTheWindow) {
    ASSERT_TRUE(Area.Add(Data));
    Deliver(TIconMouse::LeftDown);
    Deliver(TIconMouse::LeftUp);
    EXPECT_TRUE(Window.Got.empty()); // posted, not sent from inside the icon's handler
    QApplication::processEvents();
    EXPECT_EQ(Window.Got, (std::vector<TIconMouse>{TIconMouse::LeftDown, TIconMouse::LeftUp}));
}

TEST_F(NotifyAreaTest, NothingIsPostedToAWindowThatIsGone) {
    auto window = std::make_unique<TRecordingWindow>();
    TNotifyIconData data;
    data.Window = window.get();
    ASSERT_TRUE(Area.Add(data));
    window.reset();
    Deliver(TIconMouse::LeftUp);
    QApplication::processEvents();
    EXPECT_TRUE(Area.Delete(data));
}

TEST(NotifyAreaNoneTest, WithoutANotificationAreaAddFails) {
    TNotifyArea none([](const TNotifyIconData&, TNotifyArea::Deliver) { return nullptr; });
    TNotifyIconData data;
    EXPECT_FALSE(none.Add(data));
    EXPECT_FALSE(none.Shown(data));
}

} // namespace
