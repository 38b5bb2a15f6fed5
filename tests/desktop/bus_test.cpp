// The desktop services on a session bus of the test's own (the test runs
// under dbus-run-session, and skips without a bus): a second start handing
// its files to the first, over the bus and over the local socket; the
// notification sent to a stand-in notification service and its action; the
// task bar's signal and its payload.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <filesystem>
#include <mutex>

#include "desktop/command_line.h"
#include "platform/qt/qt_desktop_services.h"
#include "tests/support/media_fixtures.h"

namespace fs = std::filesystem;
using platform::qt::QtLauncherProgress;
using platform::qt::QtNotifications;
using platform::qt::QtSingleInstance;

namespace {

bool haveBus() { return QDBusConnection::sessionBus().isConnected(); }

// A macro rather than a function, because GTEST_SKIP returns from the function it stands in:
// inside a helper it would leave the helper and the test would run on.
#define SKIP_WITHOUT_BUS() \
    if (!haveBus()) GTEST_SKIP() << "no session bus: run under dbus-run-session (package dbus)"

// The real program, a later start: its exit status once it has ended.
int runSecondStart(const QStringList &arguments, const QString &folder, QProcessEnvironment environment) {
    // Returns the program's exit code, or -1 when it crashed or was still running after 20
    // seconds.
    QProcess second;
    // Set after the caller's variables, so the program needs no display whatever the environment
    // says.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(environment);
    second.setWorkingDirectory(folder);
    second.start(QStringLiteral(MP3MILL_PROGRAM), arguments);
    // The first instance is this process: its event loop answers the call.
    if (!QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 20000)) {
        // The process is reaped here, so that the QProcess is not destroyed while its program
        // still runs.
        second.kill();
        second.waitForFinished();
        return -1;
    }
    // An exit code means something only after a normal exit, so a crash is reported as -1 instead.
    return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
}

TEST(SingleInstance, ASecondStartHandsItsFilesToTheFirstOverTheBus) {
    SKIP_WITHOUT_BUS();
    fixtures::TempDir dir;
    fs::create_directories(dir / "album");
    // The process id keeps this name apart from that of another run of the test on the same bus.
    QtSingleInstance first(QStringLiteral("org.mp3mill.test") + QString::number(QCoreApplication::applicationPid()));
    std::vector<std::vector<std::string>> received;
    ASSERT_TRUE(first.claim([&](std::vector<std::string> paths) { received.push_back(std::move(paths)); }));
    // A bus name is owned by a connection, not by a process. The rival therefore needs a
    // connection of its own; over the shared one it would be asking for a name it already holds.
    QtSingleInstance other(QStringLiteral("org.mp3mill.test") + QString::number(QCoreApplication::applicationPid()),
                           QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("other")));
    EXPECT_FALSE(other.claim({})) << "the name is taken";

    // The program itself, under the name it uses.
    QtSingleInstance program(QStringLiteral("org.mp3mill.mp3mill"));
    // The name must be claimed before the program starts, or the program would find no first
    // instance to hand its files to.
    ASSERT_TRUE(program.claim([&](std::vector<std::string> paths) { received.push_back(std::move(paths)); }));
    const int status = runSecondStart({QStringLiteral("a.wav"), QStringLiteral("album"), QStringLiteral("--"),
                                       QStringLiteral("-odd.flac")},
                                      QString::fromStdString(dir.path().string()),
                                      QProcessEnvironment::systemEnvironment());
    EXPECT_EQ(status, 0);
    // The three names arrive together in one call, not one call for each.
    ASSERT_EQ(received.size(), 1u);
    // Names are made absolute against the second start's folder, not this process's. The bare --
    // is dropped, and -odd.flac after it counts as a file although it begins with a dash. Only
    // album exists on disk, so a name is handed over whether or not there is a file behind it.
    EXPECT_EQ(received[0], (std::vector<std::string>{(dir / "a.wav").string(), (dir / "album").string(),
                                                     (dir / "-odd.flac").string()}));
}

// Needs no bus, so it does not skip without one. Both sides are kept off the bus in different
// ways: the first instance is given a dead connection, the second start a bus address that leads
// nowhere.
TEST(SingleInstance, WithoutABusTheLocalSocketServes) {
    fixtures::TempDir dir, runtime;
    // Mode 0700 is what the XDG base directory specification asks of a runtime directory.
    fs::permissions(runtime.path(), fs::perms::owner_all);
    qputenv("XDG_RUNTIME_DIR", QByteArray(runtime.path().c_str()));
    // No connection was ever opened under this name, so the object is a disconnected one.
    const QDBusConnection none(QStringLiteral("no bus at all"));
    QtSingleInstance first(QStringLiteral("org.mp3mill.mp3mill"), none);
    std::vector<std::vector<std::string>> received;
    ASSERT_TRUE(first.claim([&](std::vector<std::string> paths) { received.push_back(std::move(paths)); }));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without this the program would inherit the address of the bus the test runs under and look
    // for the first instance there.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
    // Both processes must see the same runtime directory to meet at the same socket.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.path().string()));
    EXPECT_EQ(runSecondStart({QStringLiteral("b.flac")}, QString::fromStdString(dir.path().string()), environment), 0);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], std::vector<std::string>{(dir / "b.flac").string()});
    qunsetenv("XDG_RUNTIME_DIR");
}

// A notification service of the test's own, on a connection and thread of
// its own, that records what it is sent.
class NotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Sent {
        QString app, icon, summary, body;
        QStringList actions;
        QVariantMap hints;
    };
    // Returns a copy made under the lock, since Notify may add to the list from the service's
    // thread meanwhile.
    std::vector<Sent> sent() {
        std::lock_guard<std::mutex> lock(mutex_);
        return sent_;
    }
public slots:
    // Q_SCRIPTABLE is what exports this slot, as the object is registered with
    // ExportScriptableSlots. The parameter types make up the D-Bus signature, so the unused ones
    // have to stay.
    Q_SCRIPTABLE uint Notify(const QString &app, uint /*replaces*/, const QString &icon, const QString &summary,
                             const QString &body, const QStringList &actions, const QVariantMap &hints,
                             int /*timeout*/) {
        std::lock_guard<std::mutex> lock(mutex_);
        sent_.push_back({app, icon, summary, body, actions, hints});
        // Ids begin at 41: the list already holds the new entry, so the first call returns 1 + 40.
        // The test sends its action signal with that number.
        return static_cast<uint>(sent_.size()) + 40;
    }

private:
    std::mutex mutex_;
    std::vector<Sent> sent_;
};

TEST(Notifications, GoToTheServiceAndTheirActionComesBack) {
    SKIP_WITHOUT_BUS();
    QtNotifications notifications(QStringLiteral("mp3mill"), QStringLiteral("org.mp3mill.mp3mill"));
    // Has to come before the service is registered below, and relies on no other notification
    // service running on this bus.
    EXPECT_FALSE(notifications.notify("mp3mill", "16 files converted", "Open Folder", [] {}))
        << "no notification service runs: nothing is sent";

    QDBusConnection serviceBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("service"));
    QThread thread;
    NotificationService service;
    // Calls from the bus are run in the thread the object lives in. With an event loop of its own
    // the service can answer while the test's thread is still inside notify.
    service.moveToThread(&thread);
    thread.start();
    // The object is registered before the name, so whoever sees the name on the bus finds the
    // object in place.
    ASSERT_TRUE(serviceBus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                          QDBusConnection::ExportScriptableSlots));
    ASSERT_TRUE(serviceBus.registerService(QStringLiteral("org.freedesktop.Notifications")));

    int opened = 0;
    EXPECT_TRUE(notifications.notify("mp3mill", "14 converted, 2 failed", "Open Folder", [&] { ++opened; }));
    // Read without waiting: Notify must already have run by the time notify returns.
    const std::vector<NotificationService::Sent> sent = service.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].summary, QStringLiteral("mp3mill"));
    EXPECT_EQ(sent[0].body, QStringLiteral("14 converted, 2 failed"));
    EXPECT_EQ(sent[0].icon, QStringLiteral("mp3mill"));
    // The list alternates between an action's key and its label; the key is what ActionInvoked
    // carries back.
    EXPECT_EQ(sent[0].actions, (QStringList{QStringLiteral("open-folder"), QStringLiteral("Open Folder")}));
    EXPECT_EQ(sent[0].hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("org.mp3mill.mp3mill"));

    // The user clicks the button: the service says so with the notification's id.
    QDBusMessage invoked = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                      QStringLiteral("org.freedesktop.Notifications"),
                                                      QStringLiteral("ActionInvoked"));
    // 41 is the id the service gave the first notification. The cast makes it an unsigned D-Bus
    // integer, the type this signal has in the notification interface.
    invoked << uint(41) << QStringLiteral("open-folder");
    serviceBus.send(invoked);
    // The signal arrives through this thread's event loop, which runs only while qWaitFor waits.
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened == 1; }, 5000));

    // The name and the object leave the bus before the thread stops, so no new call is sent to a
    // service that cannot answer. The thread has to be finished before its QThread is destroyed.
    serviceBus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    serviceBus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    thread.quit();
    thread.wait();
    QDBusConnection::disconnectFromBus(QStringLiteral("service"));
}

class LauncherListener : public QObject {
    Q_OBJECT
public:
    // In order of arrival. The listener lives in the test's thread, so the slot and the checks
    // never run at the same time and no lock is needed.
    std::vector<std::pair<QString, QVariantMap>> updates;
public slots:
    void update(const QString &appUri, const QVariantMap &properties) { updates.push_back({appUri, properties}); }
};

TEST(LauncherProgress, UpdateSignalsCarryTheFractionAndTheFilesLeft) {
    SKIP_WITHOUT_BUS();
    QDBusConnection listenerBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("dock"));
    LauncherListener dock;
    // The empty service and path match any sender: the signal is a broadcast, picked out by
    // interface and member name alone. The subscription must stand before show is called, as
    // signals are not kept for late listeners.
    ASSERT_TRUE(listenerBus.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                    QStringLiteral("Update"), &dock, SLOT(update(QString, QVariantMap))));
    QtLauncherProgress launcher(QStringLiteral("application://org.mp3mill.mp3mill.desktop"));
    launcher.show(0.25, 12);
    // Follows show at once, and two updates are still expected: the first must not be swallowed by
    // the second.
    launcher.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dock.updates.size() == 2; }, 5000));
    EXPECT_EQ(dock.updates[0].first, QStringLiteral("application://org.mp3mill.mp3mill.desktop"));
    const QVariantMap &during = dock.updates[0].second;
    EXPECT_DOUBLE_EQ(during.value(QStringLiteral("progress")).toDouble(), 0.25);
    EXPECT_TRUE(during.value(QStringLiteral("progress-visible")).toBool());
    EXPECT_EQ(during.value(QStringLiteral("count")).toLongLong(), 12);
    EXPECT_TRUE(during.value(QStringLiteral("count-visible")).toBool());
    const QVariantMap &after = dock.updates[1].second;
    EXPECT_FALSE(after.value(QStringLiteral("progress-visible")).toBool());
    EXPECT_FALSE(after.value(QStringLiteral("count-visible")).toBool());
    QDBusConnection::disconnectFromBus(QStringLiteral("dock"));
}

TEST(CommandLine, NamesBecomeAbsolutePathsAndOptionsAreLeftOut) {
    const QString here = QDir::currentPath();
    const std::vector<std::string> paths = desktop::pathsFromArguments(
        {QStringLiteral("mp3mill"), QStringLiteral("a.wav"), QStringLiteral("--reverse"), QStringLiteral("/m/./b.flac"),
         QStringLiteral("--"), QStringLiteral("--reverse")});
    // Encoded as Qt encodes file names, so the comparison is between path bytes.
    const std::string cwd = QFile::encodeName(here).toStdString();
    EXPECT_EQ(paths, (std::vector<std::string>{cwd + "/a.wav", "/m/b.flac", cwd + "/--reverse"}));
}

}  // namespace

int main(int argc, char **argv) {
    // Qt's event loop and its D-Bus connections need an application object, so it is created
    // before any test runs and outlives them all.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "bus_test.moc"
