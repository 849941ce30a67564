#include "UAnnouncer.h"

#include <QApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>

namespace {

using namespace std::chrono_literals;

bool Until(const std::function<bool()>& done, std::chrono::milliseconds deadline = 5s) {
    QDeadlineTimer timer(deadline.count());
    while (!done()) {
        if (timer.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qWait(5);
    }
    return true;
}

// A session bus of the test's own: a dbus-daemon that lives as long as the fixture.
class TPrivateBus {
public:
    TPrivateBus() {
        FDaemon.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")});
        if (FDaemon.waitForStarted(5000) && FDaemon.waitForReadyRead(5000))
            FAddress = QString::fromUtf8(FDaemon.readLine()).trimmed();
    }
    ~TPrivateBus() {
        FDaemon.terminate();
        FDaemon.waitForFinished(5000);
    }
    const QString& Address() const { return FAddress; }
    // A connection of its own to the bus, named name within the process.
    QDBusConnection Connect(const QString& name) const {
        return QDBusConnection::connectToBus(FAddress, name);
    }

private:
    QProcess FDaemon;
    QString FAddress;
};

// The accessibility status service as the desktop's bus launcher gives it: org.a11y.Status's
// properties on /org/a11y/bus, with its PropertiesChanged signal. An answer of nullopt is an
// error, as from a service that has no such interface.
class TStatusService : public QDBusVirtualObject {
public:
    TStatusService(const TPrivateBus& bus, const QString& name, std::optional<QVariantMap> answer)
        : FName(name), FBus(bus.Connect(name)), FAnswer(std::move(answer)) {}
    ~TStatusService() override { QDBusConnection::disconnectFromBus(FName); }

    // Takes the service's name and answers for its object.
    bool Start() {
        if (!FRegistered)
            FRegistered = FBus.registerVirtualObject(QStringLiteral("/org/a11y/bus"), this);
        return FRegistered && FBus.registerService(QStringLiteral("org.a11y.Bus"));
    }
    void Stop() { FBus.unregisterService(QStringLiteral("org.a11y.Bus")); }
    // Changes properties, as a reader that starts or stops does, and says so on the bus.
    void Change(const QVariantMap& changed, const QStringList& invalidated = {}) {
        if (FAnswer)
            for (auto i = changed.cbegin(); i != changed.cend(); ++i)
                FAnswer->insert(i.key(), i.value());
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/a11y/bus"), QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("PropertiesChanged"));
        signal << QStringLiteral("org.a11y.Status") << changed << invalidated;
        FBus.send(signal);
    }
    int Asked() const { return FAsked; }
    // The service's connection's own name on the bus.
    QString Name() const { return FBus.baseService(); }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QStringLiteral("org.freedesktop.DBus.Properties") ||
            message.member() != QStringLiteral("GetAll"))
            return false;
        ++FAsked;
        if (!FAnswer || message.arguments().value(0).toString() != "org.a11y.Status")
            connection.send(message.createErrorReply(
                QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"), "no such"));
        else
            connection.send(message.createReply(QVariant::fromValue(*FAnswer)));
        return true;
    }

private:
    QString FName;
    QDBusConnection FBus;
    std::optional<QVariantMap> FAnswer;
    int FAsked = 0;
    bool FRegistered = false;
};

// What was said: the notifications that appeared, or on Qt 6.8 and later the announcements made.
std::vector<QString> Announced;
void HearAnnouncement([[maybe_unused]] QAccessibleEvent* event) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (event->type() == QAccessible::Announcement)
        Announced.push_back(static_cast<QAccessibleAnnouncementEvent*>(event)->message());
#endif
}
std::vector<QString> Said(const std::vector<QString>& shown) {
    return QT_VERSION >= QT_VERSION_CHECK(6, 8, 0) ? Announced : shown;
}

class ReaderStatusTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(Bus.Address().isEmpty()) << "no dbus-daemon"; }
    void TearDown() override { QDBusConnection::disconnectFromBus(QStringLiteral("program")); }

    QDBusConnection Program() { return Bus.Connect(QStringLiteral("program")); }
    // Every signal the service sent before is in and delivered: its answer to a ping comes
    // after them.
    void Through(TStatusService& service) {
        QDBusMessage ping = QDBusMessage::createMethodCall(
            service.Name(), QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Peer"),
            QStringLiteral("Ping"));
        QDBusPendingCall answer = Program().asyncCall(ping);
        ASSERT_TRUE(Until([&] { return answer.isFinished(); }));
        QCoreApplication::processEvents();
    }
    // Every reply to what the program's connection asked before is in and delivered: the bus
    // answers a connection's calls in order, and this one is answered after them.
    void Settle() {
        QCoreApplication::processEvents();
        Program().interface()->isServiceRegistered(QStringLiteral("org.a11y.Bus"));
        QCoreApplication::processEvents();
    }

    TPrivateBus Bus;
};

TEST_F(ReaderStatusTest, WithoutABusOrTheServiceItIsTakenThatAReaderMayListen) {
    {
        QDBusConnection none = QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/quelt-no-bus"), QStringLiteral("none"));
        TReaderStatus status(none);
        EXPECT_FALSE(status.Known());
        EXPECT_TRUE(status.Listening());
        QDBusConnection::disconnectFromBus(QStringLiteral("none"));
    }

    // No one owns the name, and the question does not start the desktop's launcher, which this
    // daemon could start.
    TReaderStatus status(Program());
    Settle();
    EXPECT_FALSE(Program().interface()->isServiceRegistered(QStringLiteral("org.a11y.Bus")));
    EXPECT_FALSE(status.Known());
    EXPECT_TRUE(status.Listening());

    // The service appearing later is asked.
    TStatusService service(Bus, QStringLiteral("late"),
                           QVariantMap{{"ScreenReaderEnabled", false}, {"IsEnabled", false}});
    ASSERT_TRUE(service.Start());
    ASSERT_TRUE(Until([&] { return status.Known(); }));
    EXPECT_FALSE(status.Listening());
}

// What the service's first answer says, and what is made of it.
TEST_F(ReaderStatusTest, TheFirstAnswerSaysWhetherAReaderListens) {
    const struct {
        const char* Case;
        std::optional<QVariantMap> Answer;
        bool Known;
        bool Listening;
    } cases[] = {
        {"neither", QVariantMap{{"ScreenReaderEnabled", false}, {"IsEnabled", false}}, true, false},
        {"a reader by the desktop's switch",
         QVariantMap{{"ScreenReaderEnabled", true}, {"IsEnabled", false}}, true, true},
        {"a reader started by hand",
         QVariantMap{{"ScreenReaderEnabled", false}, {"IsEnabled", true}}, true, true},
        {"only one of them, false", QVariantMap{{"IsEnabled", false}}, true, false},
        {"neither property", QVariantMap{{"Other", true}}, false, true},
        {"not booleans", QVariantMap{{"ScreenReaderEnabled", "no"}, {"IsEnabled", 0}}, false, true},
        {"an error", std::nullopt, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TStatusService service(Bus, QStringLiteral("service"), c.Answer);
        ASSERT_TRUE(service.Start());
        {
            TReaderStatus status(Program());
            ASSERT_TRUE(Until([&] { return service.Asked() == 1; }));
            Settle();
            EXPECT_EQ(status.Known(), c.Known);
            EXPECT_EQ(status.Listening(), c.Listening);
        }
        service.Stop();
        QDBusConnection::disconnectFromBus(QStringLiteral("program"));
    }
}

TEST_F(ReaderStatusTest, FollowsTheServicesChangesWithoutAskingAgain) {
    TStatusService service(Bus, QStringLiteral("service"),
                           QVariantMap{{"ScreenReaderEnabled", false}, {"IsEnabled", false}});
    ASSERT_TRUE(service.Start());
    TReaderStatus status(Program());
    int changes = 0;
    QObject::connect(&status, &TReaderStatus::Changed, [&] { ++changes; });
    ASSERT_TRUE(Until([&] { return status.Known(); }));
    EXPECT_FALSE(status.Listening());

    const struct {
        const char* Case;
        QVariantMap Changed;
        bool Listening;
    } steps[] = {
        {"the desktop's switch on", {{"ScreenReaderEnabled", true}}, true},
        {"and a reader by hand", {{"IsEnabled", true}}, true},
        {"the switch off, the other left on", {{"ScreenReaderEnabled", false}}, true},
        {"both off", {{"IsEnabled", false}}, false},
        {"on by hand", {{"IsEnabled", true}}, true},
    };
    bool listening = false;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Case);
        const int before = changes;
        service.Change(s.Changed);
        Through(service);
        EXPECT_EQ(changes > before, s.Listening != listening);
        listening = s.Listening;
        EXPECT_TRUE(status.Known());
        EXPECT_EQ(status.Listening(), s.Listening);
    }
    // A property said to be changed without its value is asked for again.
    service.Change({{"IsEnabled", false}}, {});
    ASSERT_TRUE(Until([&] { return !status.Listening(); }));
    service.Change({}, {QStringLiteral("ScreenReaderEnabled")});
    ASSERT_TRUE(Until([&] { return service.Asked() == 2; }));
    EXPECT_EQ(service.Asked(), 2);

    // Another interface's changes are not the status's.
    QDBusMessage other = QDBusMessage::createSignal(
        QStringLiteral("/org/a11y/bus"), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    other << QStringLiteral("org.a11y.Other") << QVariantMap{{"IsEnabled", true}} << QStringList{};
    Bus.Connect(QStringLiteral("service")).send(other);
    Through(service);
    EXPECT_FALSE(status.Listening());

    // The service gone, nothing can be said; back, it is asked again.
    service.Stop();
    ASSERT_TRUE(Until([&] { return !status.Known(); }));
    EXPECT_TRUE(status.Listening());
    ASSERT_TRUE(service.Start());
    ASSERT_TRUE(Until([&] { return status.Known(); }));
    EXPECT_FALSE(status.Listening());
}

// The announcer says nothing while the bus says no reader listens, with Qt's bridge active.
TEST_F(ReaderStatusTest, TheAnnouncerSaysNothingWhileNoReaderListens) {
    TStatusService service(Bus, QStringLiteral("service"),
                           QVariantMap{{"ScreenReaderEnabled", false}, {"IsEnabled", false}});
    ASSERT_TRUE(service.Start());
    QWidget window;
    auto* announcer = new TAnnouncer(&window, Program());
    window.show();
    bool bridge = true;
    announcer->BridgeActive = [&] { return bridge; };
    Announced.clear();
    QAccessible::installUpdateHandler(&HearAnnouncement);
    std::vector<QString> shown;
    struct TShown : QObject {
        std::vector<QString>& Shown;
        explicit TShown(std::vector<QString>& shown) : Shown(shown) {}
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Show)
                Shown.push_back(static_cast<QWidget*>(watched)->accessibleName());
            return false;
        }
    } filter(shown);
    announcer->installEventFilter(&filter);
    ASSERT_TRUE(Until([&] { return service.Asked() == 1; }));
    Settle();

    announcer->Announce(QStringLiteral("Nobody hears this."), TAnnouncer::TUrgency::Polite);
    announcer->Announce(QStringLiteral("Nor this."), TAnnouncer::TUrgency::Assertive);
    EXPECT_TRUE(Said(shown).empty());
    EXPECT_TRUE(announcer->isHidden());

    service.Change({{"ScreenReaderEnabled", true}});
    ASSERT_TRUE(Until([&] { return announcer->Listening(); }));
    announcer->Announce(QStringLiteral("You see a lantern."), TAnnouncer::TUrgency::Polite);
    EXPECT_EQ(Said(shown), std::vector<QString>{"You see a lantern."});
    bridge = false;
    announcer->Announce(QStringLiteral("Not without the bridge."), TAnnouncer::TUrgency::Polite);
    EXPECT_TRUE(announcer->isHidden());
    EXPECT_EQ(Said(shown).size(), 1u);
    QAccessible::installUpdateHandler(nullptr);
}

} // namespace
