#include "ui/instance_guard.h"

#include <QLocalSocket>
#include <QThread>

#include <filesystem>
#include <system_error>

#include "platform/user_folders.h"

namespace cellora {

namespace {

using Clock = std::chrono::steady_clock;

constexpr QByteArrayView SHOW_REQUEST = "show\n";
constexpr QByteArrayView ANSWER = "ok\n";
constexpr int RETRY_MS = 100;

// Empty when there is no place for the channel; the window then runs
// without one, and a later start finds no one to ask.
QString channel_name() {
    try {
        std::error_code ec;
        auto folder = std::filesystem::weakly_canonical(std::filesystem::current_path(), ec);
        if (ec) folder = std::filesystem::current_path();
        return QString::fromStdString(platform::instance_channel_name(instance_key(folder)));
    } catch (const std::system_error&) {
        return {};
    }
}

int remaining_ms(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// True once the holder answered. The holder may still be building its
// window, so its answer is awaited until the deadline; a holder that takes
// the request and never answers (stopped, or hung) has not shown anything,
// and the user is told so rather than left with nothing.
bool ask_holder_to_show(const QString& name, Clock::time_point deadline) {
    if (name.isEmpty()) return false;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(std::min(remaining_ms(deadline), 1000))) return false;
    socket.write(SHOW_REQUEST.data(), SHOW_REQUEST.size());
    if (!socket.waitForBytesWritten(remaining_ms(deadline))) return false;
    while (socket.state() == QLocalSocket::ConnectedState && !socket.canReadLine() &&
           socket.waitForReadyRead(remaining_ms(deadline))) {
    }
    return socket.canReadLine() && socket.readLine() == ANSWER;
}

} // namespace

InstanceGuard::Claim InstanceGuard::claim(std::chrono::milliseconds patience) {
    const auto deadline = Clock::now() + patience;
    const QString name = channel_name();
    for (;;) {
        lock_ = lock_working_folder(HOLDER_WINDOW);
        if (lock_.outcome == FolderLock::Outcome::Held) {
            listen(name);
            return Claim::Run;
        }
        if (lock_.outcome == FolderLock::Outcome::Refused) return Claim::Refused;
        const std::string holder = working_folder_holder();
        if (holder == HOLDER_CONSOLE) return Claim::ConsoleHolds;
        if (holder == HOLDER_WINDOW && ask_holder_to_show(name, deadline)) return Claim::HandedOver;
        if (Clock::now() >= deadline) return Claim::SilentHolder;
        // The holder has not written its name or opened its channel yet.
        QThread::msleep(RETRY_MS);
    }
}

void InstanceGuard::listen(const QString& name) {
    if (name.isEmpty()) return;
    // We hold the folder's lock, so a channel of that name can only be the
    // remains of a holder that crashed.
    QLocalServer::removeServer(name);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(name)) return;
    connect(&server_, &QLocalServer::newConnection, this, &InstanceGuard::on_connection);
}

void InstanceGuard::on_connection() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { on_request(socket); });
        on_request(socket);
    }
}

void InstanceGuard::on_request(QLocalSocket* socket) {
    while (socket->canReadLine()) {
        if (socket->readLine() != SHOW_REQUEST) continue;
        show_pending_ = true;
        show_if_pending();
        socket->write(ANSWER.data(), ANSWER.size());
        socket->disconnectFromServer();
    }
}

void InstanceGuard::set_show_handler(std::function<void()> show) {
    show_ = std::move(show);
    show_if_pending();
}

void InstanceGuard::show_if_pending() {
    if (!show_pending_ || !show_) return;
    show_pending_ = false;
    show_();
}

} // namespace cellora
