#include "UFramePlacement.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Step = TFrameRule::Step;

const QRect Design(192, 156, 870, 640);
const QMargins Frame(5, 24, 5, 5); // icewm's: left, top (the title bar), right, bottom

// What the window manager reports: the client rectangle, and its frame around it.
struct TSeen {
    QRect Inner;
    QMargins Margins;
    Step Expected;
    qint64 AtMs = 0;
    bool Announced = true; // the frame's extents were announced before this was seen
};

QRect Outer(const TSeen& seen) {
    return seen.Inner.marginsAdded(seen.Margins);
}

const QRect Placed(197, 180, 860, 611); // the client inside the designed frame

struct TCase {
    const char* Name;
    std::vector<TSeen> Seen;
};

const TCase Cases[] = {
    {"the frame at its place at once", {{Design, {}, Step::Wait}, {Placed, Frame, Step::Settled}}},
    {"the first frame around the unframed request is corrected",
     {{Design, Frame, Step::Correct}, {Placed, Frame, Step::Settled}}},
    {"the user moves the window: let be for good",
     {{Placed, Frame, Step::Settled},
      {Placed.translated(40, 30), Frame, Step::LetBe},
      {Design, Frame, Step::LetBe}}},
    {"the user resizes the window",
     {{Placed, Frame, Step::Settled}, {Placed.adjusted(0, 0, 50, 20), Frame, Step::LetBe}}},
    {"a slow window manager grants the unframed request after the frame stood",
     {{Design, Frame, Step::Correct},
      {Placed, Frame, Step::Settled},
      {Design, Frame, Step::Correct},
      {Placed, Frame, Step::Settled}}},
    {"the window manager frames the window anew with other margins",
     {{Placed, Frame, Step::Settled},
      {Placed, QMargins(1, 1, 1, 1), Step::Correct},
      {QRect(193, 157, 868, 638), QMargins(1, 1, 1, 1), Step::Settled}}},
    {"a correction not answered yet is not made again",
     {{Design, Frame, Step::Correct},
      {Design, Frame, Step::Wait},
      {Design, Frame, Step::Wait},
      {Placed, Frame, Step::Settled}}},
    {"a correction still unanswered after a while is made again",
     {{Design, Frame, Step::Correct, 0},
      {Design, Frame, Step::Wait, TFrameRule::AnswerWaitMs - 1},
      {Design, Frame, Step::Correct, TFrameRule::AnswerWaitMs},
      {Design, Frame, Step::Wait, TFrameRule::AnswerWaitMs + 1},
      {Placed, Frame, Step::Settled, TFrameRule::AnswerWaitMs + 2}}},
    // A busy icewm: the frame and its extents are on the X server before their announcement
    // reaches the program, whose own margins are still none; a correction then would be counted
    // from no frame, and the window manager would put the client, not the frame, at the place.
    {"a frame not announced yet is waited for",
     {{Design, Frame, Step::Wait, 0, false},
      {Design, Frame, Step::Wait, 0, false},
      {Design, Frame, Step::Correct},
      {Placed, Frame, Step::Settled}}},
    {"a window manager that never announces its extents has the frame Qt found corrected",
     {{Design, Frame, Step::Wait, 0, false},
      {Design, Frame, Step::Wait, TFrameRule::AnswerWaitMs - 1, false},
      {Design, Frame, Step::Correct, TFrameRule::AnswerWaitMs, false},
      {Placed, Frame, Step::Settled, TFrameRule::AnswerWaitMs + 1, false}}},
    // The frame's extents never announced (or announced before the program listened), the frame
    // standing at its place all the same: a move after it is the user's, and is let be.
    {"a frame at its place before any announcement is settled, and a move after it kept",
     {{Placed, Frame, Step::Settled, 0, false},
      {QRect(305, 274, 860, 611), Frame, Step::LetBe, TFrameRule::AnswerWaitMs + 5, false}}},
    {"a correction answered with the client at the place is corrected again",
     {{Design, Frame, Step::Correct},
      {QRect(Design.topLeft(), Placed.size()), Frame, Step::Correct},
      {Placed, Frame, Step::Settled}}},
    {"a window manager that moves the window while framing it",
     {{QRect(100, 100, 870, 640), Frame, Step::Correct}, {Placed, Frame, Step::Settled}}},
};

TEST(FrameRuleTest, FollowsTheWindowManagerUntilTheUserTakesOver) {
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        TFrameRule rule(Design);
        for (std::size_t i = 0; i < c.Seen.size(); ++i) {
            SCOPED_TRACE(i);
            const TSeen& seen = c.Seen[i];
            if (seen.Announced)
                rule.FrameAnnounced();
            EXPECT_EQ(rule.Next(Outer(seen), seen.Inner, seen.AtMs), seen.Expected);
            if (seen.Expected == Step::Correct) {
                EXPECT_EQ(rule.Place(), Design.topLeft());
                EXPECT_EQ(QRect(QPoint(), rule.InnerSize()).marginsAdded(seen.Margins).size(),
                          Design.size());
            }
        }
    }
}

TEST(FrameRuleTest, AWindowManagerThatNeverGrantsThePlaceIsLetBeAfterAFewTries) {
    TFrameRule rule(Design);
    rule.FrameAnnounced();
    // Each answer puts the window somewhere else than asked.
    for (int i = 0; i < TFrameRule::MaxCorrections; ++i) {
        const QRect elsewhere(i, 0, 870, 640);
        ASSERT_EQ(rule.Next(elsewhere.marginsAdded(Frame), elsewhere, 0), Step::Correct);
    }
    const QRect elsewhere(99, 0, 870, 640);
    EXPECT_EQ(rule.Next(elsewhere.marginsAdded(Frame), elsewhere, 0), Step::LetBe);
    EXPECT_TRUE(rule.Done());
}

} // namespace
