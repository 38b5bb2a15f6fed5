/*
 * Connects the application to the desktop and to its own other starts. Notifications are sent with
 * a blocking call, and their button callbacks wait in a map until a signal from the service runs
 * or drops them. Launcher progress goes out as signals that expect no answer. For the single
 * instance, claim tells whether this process may run as the instance, and handOver sends paths to
 * the process that already does; both use the bus when connected and a local socket otherwise, and
 * received paths end in the callback given to claim.
 */
#include "platform/qt/qt_desktop_services.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <algorithm>
#include <unistd.h>

namespace platform::qt {

namespace {

const QString kNotificationService = QStringLiteral("org.freedesktop.Notifications");
const QString kNotificationPath = QStringLiteral("/org/freedesktop/Notifications");
constexpr const char *kOpenFolderAction = "open-folder";
// How long a later start waits for the instance to take its files.
constexpr int kHandOverTimeoutMs = 5000;

QStringList toQt(const std::vector<std::string> &paths) {
    QStringList list;
    // decodeName and encodeName convert between the file system's byte names and QString, so both
    // directions must keep using this pair.
    for (const std::string &path : paths) list << QFile::decodeName(path.c_str());
    return list;
}

std::vector<std::string> fromQt(const QStringList &list) {
    std::vector<std::string> paths;
    for (const QString &path : list) paths.push_back(QFile::encodeName(path).toStdString());
    return paths;
}

}  // namespace

// --- Notifications ---

QtNotifications::QtNotifications(QString appIcon, QString desktopEntry, QDBusConnection bus)
    : bus_(std::move(bus)), appIcon_(std::move(appIcon)), desktopEntry_(std::move(desktopEntry)) {
    // Without a bus there are no signals to listen to, and notify returns false.
    if (!bus_.isConnected()) return;
    bus_.connect(kNotificationService, kNotificationPath, kNotificationService, QStringLiteral("ActionInvoked"), this,
                 SLOT(actionInvoked(uint, QString)));
    bus_.connect(kNotificationService, kNotificationPath, kNotificationService,
                 QStringLiteral("NotificationClosed"), this, SLOT(closed(uint, uint)));
}

bool QtNotifications::notify(const std::string &title, const std::string &body, const std::string &actionLabel,
                             std::function<void()> onAction) {
    // A service that does not run is not started for us: nothing is sent.
    if (!bus_.isConnected() || bus_.interface() == nullptr ||
        !bus_.interface()->isServiceRegistered(kNotificationService))
        return false;
    QStringList actions;
    // The service expects actions as pairs in one flat list: the identifier it sends back, then
    // the label on the button.
    if (!actionLabel.empty()) actions << QLatin1String(kOpenFolderAction) << QString::fromStdString(actionLabel);
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), desktopEntry_);
    QDBusMessage call = QDBusMessage::createMethodCall(kNotificationService, kNotificationPath, kNotificationService,
                                                       QStringLiteral("Notify"));
    // The explicit uint and int matter, as they set the D-Bus argument types. The id 0 asks for a
    // new notification instead of replacing one, and -1 leaves the display time to the service.
    call << QCoreApplication::applicationName() << uint(0) << appIcon_ << QString::fromStdString(title)
         << QString::fromStdString(body) << actions << hints << int(-1);
    // Waits up to two seconds for the id, which is the key that later signals carry.
    const QDBusReply<uint> reply = bus_.call(call, QDBus::Block, 2000);
    if (!reply.isValid()) return false;
    // Without a label there is no button, so the callback is not kept.
    if (!actionLabel.empty() && onAction) actions_[reply.value()] = std::move(onAction);
    return true;
}

void QtNotifications::actionInvoked(uint id, const QString &action) {
    const auto found = actions_.find(id);
    if (found == actions_.end() || action != QLatin1String(kOpenFolderAction)) return;
    // Copied out first because erasing destroys the stored function. With the entry gone before
    // the call, the callback runs at most once and may itself send a notification.
    const std::function<void()> run = found->second;
    actions_.erase(found);
    run();
}

// Erasing an id that is not in the map does nothing, so a close after the action was taken is
// harmless.
void QtNotifications::closed(uint id, uint /*reason*/) { actions_.erase(id); }

// --- Launcher progress ---

QtLauncherProgress::QtLauncherProgress(QString appUri, QDBusConnection bus)
    : bus_(std::move(bus)), appUri_(std::move(appUri)) {}

void QtLauncherProgress::send(const QVariantMap &properties) {
    if (!bus_.isConnected()) return;
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/mp3mill/mp3mill/launcher"),
                                                     QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                     QStringLiteral("Update"));
    signal << appUri_ << properties;
    bus_.send(signal);
}

void QtLauncherProgress::show(double fraction, int64_t filesLeft) {
    QVariantMap properties;
    // Docks expect a share from 0 to 1; a value such as 1.2 is sent as 1.0.
    properties.insert(QStringLiteral("progress"), std::clamp(fraction, 0.0, 1.0));
    properties.insert(QStringLiteral("progress-visible"), true);
    properties.insert(QStringLiteral("count"), static_cast<qint64>(filesLeft));
    // With no files left the count is hidden instead of showing 0.
    properties.insert(QStringLiteral("count-visible"), filesLeft > 0);
    send(properties);
}

void QtLauncherProgress::clear() {
    QVariantMap properties;
    properties.insert(QStringLiteral("progress"), 0.0);
    properties.insert(QStringLiteral("progress-visible"), false);
    properties.insert(QStringLiteral("count"), qint64(0));
    properties.insert(QStringLiteral("count-visible"), false);
    send(properties);
}

// --- Single instance ---

void InstanceObject::Open(const QStringList &paths) {
    if (receive_) receive_(fromQt(paths));
}

QtSingleInstance::QtSingleInstance(QString serviceName, QDBusConnection bus)
    : serviceName_(std::move(serviceName)), bus_(std::move(bus)) {}

QtSingleInstance::~QtSingleInstance() {
    // Only the process that got the name may give it up. The object is unregistered here, before
    // the member that owns it is destroyed.
    if (ownsName_) {
        bus_.unregisterObject(objectPath());
        bus_.unregisterService(serviceName_);
    }
    if (server_) server_->close();
}

QString QtSingleInstance::socketName(const QString &serviceName) {
    // In the user's own runtime folder, so that no other user reaches it.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    // The user id keeps names apart when the fallback is the shared temporary folder: user 1000
    // gets the service name followed by ".1000".
    return QDir(folder).filePath(QStringLiteral("%1.%2").arg(serviceName).arg(getuid()));
}

bool QtSingleInstance::claim(std::function<void(std::vector<std::string>)> receive) {
    // Stored before anything is registered, so that paths arriving later find their receiver.
    receive_ = std::move(receive);
    if (!bus_.isConnected() || bus_.interface() == nullptr) return claimSocket();
    // The name is taken in one step: of two starts at once, one gets it.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus_.interface()->registerService(
        serviceName_, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    // DontQueueService makes a name already taken an immediate refusal, not a place in a queue;
    // the caller then gets false.
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) return false;
    ownsName_ = true;
    object_ = std::make_unique<InstanceObject>([this](std::vector<std::string> paths) {
        if (receive_) receive_(std::move(paths));
    });
    bus_.registerObject(objectPath(), object_.get(), QDBusConnection::ExportScriptableSlots);
    return true;
}

bool QtSingleInstance::handOver(const std::vector<std::string> &paths) {
    const QStringList list = toQt(paths);
    if (!bus_.isConnected()) return handOverBySocket(list);
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName_, objectPath(), serviceName_, QStringLiteral("Open"));
    call << list;
    // The reply comes after Open has returned in the other process. An error or a timeout arrives
    // as another message type and gives false.
    const QDBusMessage reply = bus_.call(call, QDBus::Block, kHandOverTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool QtSingleInstance::claimSocket() {
    const QString name = socketName(serviceName_);
    // Someone answers there: another instance. (Asked before listening, as
    // a server with access options takes the name over without a word.)
    {
        // The probe sends nothing and closes at the end of this block; the instance it reached
        // just sees a connection come and go.
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(1000)) return false;
    }
    // Nobody answers: what is there is a dead instance's leftover.
    QLocalServer::removeServer(name);
    server_ = std::make_unique<QLocalServer>();
    // Has to be set before listen, which creates the socket with these access rights.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name)) {
        server_.reset();
        return true;  // no way to be found: a window of its own all the same
    }
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
        // One newConnection signal can stand for several waiting connections, so all of them are
        // taken.
        while (QLocalSocket *socket = server_->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            const auto read = [this, socket] {
                // A long list can arrive in pieces. If the commit fails, the bytes read are put
                // back, and the next readyRead starts again from the beginning of the list.
                QDataStream in(socket);
                in.startTransaction();
                QStringList paths;
                in >> paths;
                if (!in.commitTransaction()) return;  // not all there yet
                // Answered and flushed before the paths are handled, so the sender does not wait
                // while the receiver works on them.
                socket->write("ok");
                socket->flush();
                if (receive_) receive_(fromQt(paths));
            };
            QObject::connect(socket, &QLocalSocket::readyRead, socket, read);
            // What came before the connection was made signals nothing more.
            if (socket->bytesAvailable() > 0) read();
        }
    });
    return true;
}

bool QtSingleInstance::handOverBySocket(const QStringList &paths) {
    QLocalSocket socket;
    socket.connectToServer(socketName(serviceName_));
    if (!socket.waitForConnected(kHandOverTimeoutMs)) return false;
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << paths;
    socket.write(message);
    // This process may have no event loop running yet, so each step waits explicitly. The timeout
    // applies to each step, so connecting, writing and reading can take up to 15 seconds together.
    if (!socket.waitForBytesWritten(kHandOverTimeoutMs)) return false;
    return socket.waitForReadyRead(kHandOverTimeoutMs) && socket.readAll() == "ok";
}

}  // namespace platform::qt
