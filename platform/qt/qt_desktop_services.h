// The desktop services over the session bus (QtDBus): notifications by
// org.freedesktop.Notifications, the task bar's progress by
// com.canonical.Unity.LauncherEntry signals, and the one instance by the
// bus name org.mp3mill.mp3mill, with a local socket where there is no bus.
#pragma once

#include <QDBusConnection>
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

#include "platform/desktop_services.h"

namespace platform::qt {

class QtNotifications : public QObject, public Notifications {
    Q_OBJECT
public:
    // appIcon: the icon name the notification shows; desktopEntry: the
    // desktop file's name without ".desktop".
    QtNotifications(QString appIcon, QString desktopEntry,
                    QDBusConnection bus = QDBusConnection::sessionBus());
    bool notify(const std::string &title, const std::string &body, const std::string &actionLabel,
                std::function<void()> onAction) override;

private slots:
    void actionInvoked(uint id, const QString &action);
    void closed(uint id, uint reason);

private:
    QDBusConnection bus_;
    QString appIcon_, desktopEntry_;
    std::map<uint, std::function<void()>> actions_;  // by notification id, until it closes
};

class QtLauncherProgress : public LauncherProgress {
public:
    // appUri: "application://<desktop file name>", as docks match it.
    explicit QtLauncherProgress(QString appUri, QDBusConnection bus = QDBusConnection::sessionBus());
    void show(double fraction, int64_t filesLeft) override;
    void clear() override;

private:
    void send(const QVariantMap &properties);
    QDBusConnection bus_;
    QString appUri_;
};

// The object a running instance exports on the bus; later starts call Open.
class InstanceObject : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mp3mill.mp3mill")
public:
    explicit InstanceObject(std::function<void(std::vector<std::string>)> receive) : receive_(std::move(receive)) {}
public slots:
    Q_SCRIPTABLE void Open(const QStringList &paths);

private:
    std::function<void(std::vector<std::string>)> receive_;
};

class QtSingleInstance : public SingleInstance {
public:
    // serviceName: the bus name (and the socket's name without a bus).
    explicit QtSingleInstance(QString serviceName, QDBusConnection bus = QDBusConnection::sessionBus());
    ~QtSingleInstance() override;
    bool claim(std::function<void(std::vector<std::string> paths)> receive) override;
    bool handOver(const std::vector<std::string> &paths) override;

    static QString objectPath() { return QStringLiteral("/org/mp3mill/mp3mill"); }
    // The local socket's name (in the user's runtime folder) for serviceName.
    static QString socketName(const QString &serviceName);

private:
    bool claimSocket();
    bool handOverBySocket(const QStringList &paths);

    QString serviceName_;
    QDBusConnection bus_;
    std::function<void(std::vector<std::string>)> receive_;
    std::unique_ptr<InstanceObject> object_;
    std::unique_ptr<QLocalServer> server_;
    bool ownsName_ = false;
};

}  // namespace platform::qt
