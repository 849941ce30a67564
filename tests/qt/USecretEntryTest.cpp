#include "USecretEntry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <functional>

namespace {

const QChar Bullet(0x2022);

struct TSecretCase {
    const char* Name;
    std::function<void(QLineEdit&)> Keys;
    QString Secret;
};

// Types "my pass word", puts the caret before "word" and presses Ctrl and the key.
void ControlKeyBeforeTheLastWord(QLineEdit& edit, Qt::Key key) {
    QTest::keyClicks(&edit, "my pass word");
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(&edit, Qt::Key_Left);
    QTest::keyClick(&edit, key, Qt::ControlModifier);
}

TEST(SecretEntryTest, TheLineShowsBulletsWhileTheSecretFollowsTheKeys) {
    const TSecretCase cases[] = {
        {"typing", [](QLineEdit& e) { QTest::keyClicks(&e, "hunter2"); }, "hunter2"},
        {"backspace in the middle",
         [](QLineEdit& e) {
             QTest::keyClicks(&e, "hunXter");
             for (int i = 0; i < 3; ++i)
                 QTest::keyClick(&e, Qt::Key_Left);
             QTest::keyClick(&e, Qt::Key_Backspace);
         },
         "hunter"},
        {"delete at the start",
         [](QLineEdit& e) {
             QTest::keyClicks(&e, "xsecret");
             QTest::keyClick(&e, Qt::Key_Home);
             QTest::keyClick(&e, Qt::Key_Delete);
         },
         "secret"},
        {"typing over a selection",
         [](QLineEdit& e) {
             QTest::keyClicks(&e, "abcdef");
             QTest::keyClick(&e, Qt::Key_Left, Qt::ShiftModifier);
             QTest::keyClick(&e, Qt::Key_Left, Qt::ShiftModifier);
             QTest::keyClicks(&e, "Z");
         },
         "abcdZ"},
        {"pasting the clipboard's first line",
         [](QLineEdit& e) {
             QGuiApplication::clipboard()->setText("pass\nword");
             QTest::keyClicks(&e, "my");
             QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
         },
         "mypass"},
        {"pasting up to a CR LF",
         [](QLineEdit& e) {
             QGuiApplication::clipboard()->setText("pass\r\nword");
             QTest::keyClick(&e, Qt::Key_Insert, Qt::ShiftModifier);
         },
         "pass"},
        {"ctrl+backspace takes all before the caret",
         [](QLineEdit& e) { ControlKeyBeforeTheLastWord(e, Qt::Key_Backspace); }, "word"},
        {"ctrl+delete takes all after it",
         [](QLineEdit& e) { ControlKeyBeforeTheLastWord(e, Qt::Key_Delete); }, "my pass "},
    };
    for (const TSecretCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QLineEdit edit;
        TSecretEntry secret(edit);
        edit.show();
        secret.SetMasked(true);
        c.Keys(edit);
        EXPECT_EQ(secret.Text(), c.Secret);
        EXPECT_EQ(edit.text(), QString(c.Secret.size(), Bullet));
    }
}

TEST(SecretEntryTest, NothingOfTheSecretLeavesTheLineAndUnmaskingForgetsIt) {
    QLineEdit edit;
    TSecretEntry secret(edit);
    edit.show();
    QTest::keyClicks(&edit, "look");
    EXPECT_EQ(secret.Text(), "look"); // unmasked: the line itself
    secret.SetMasked(true);
    EXPECT_EQ(edit.text(), QString(4, Bullet));
    QTest::keyClicks(&edit, "2");
    QGuiApplication::clipboard()->setText("kept");
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
    EXPECT_EQ(secret.Text(), "look2");
    secret.SetMasked(false);
    EXPECT_EQ(edit.text(), "");
    EXPECT_EQ(secret.Text(), "");
}

} // namespace
