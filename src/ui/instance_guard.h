#pragma once
// The window's side of one program per data folder. The first window start
// holds the folder's lock and listens on a local channel named from the
// folder; a later window start asks it, over that channel, to show and raise
// its window, and ends. A console monitor holds the same lock but does not
// listen: a window start beside it can only say so.
#include <QLocalServer>
#include <QObject>

#include <chrono>
#include <functional>

#include "core/single_instance.h"

class QLocalSocket;

namespace cellora {

// How long a later start waits for a holder that is still starting to answer.
inline constexpr std::chrono::milliseconds HOLDER_PATIENCE{10000};

class InstanceGuard : public QObject {
    Q_OBJECT

public:
    enum class Claim {
        Run,          // the folder is ours: build the window
        HandedOver,   // the window already there was asked to show itself
        ConsoleHolds, // a console monitor logs into this folder
        SilentHolder, // another program holds the folder and does not answer
        Refused       // the folder cannot be locked: refusal() says why
    };

    // Takes the working folder for a window, or hands over to its holder.
    // Call once, with a QCoreApplication in place.
    Claim claim(std::chrono::milliseconds patience = HOLDER_PATIENCE);

    // The line that ends a start whose claim was refused.
    const std::string& refusal() const { return lock_.refusal; }

    // What a later start's request runs: the window shown and raised. A
    // request that comes before this is set waits for it.
    void set_show_handler(std::function<void()> show);

private:
    void listen(const QString& name);
    void on_connection();
    void on_request(QLocalSocket* socket);
    void show_if_pending();

    FolderLock lock_;
    QLocalServer server_;
    std::function<void()> show_;
    bool show_pending_ = false;
};

} // namespace cellora
