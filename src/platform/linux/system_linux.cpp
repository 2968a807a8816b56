/*
 * Gives the local wall-clock time and the executable's path, and runs the stop request. A signal
 * or request() sets an atomic flag and writes a byte into a self-pipe. wait_for sleeps in poll on
 * the pipe's read end until that byte arrives or the timeout runs out. install_handlers routes
 * SIGINT, SIGTERM and SIGHUP there, and both it and wait_for create the pipe on first use.
 */
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "platform/system.h"

namespace cellora::platform {

CivilNow local_civil_now() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    // tm counts years from 1900 and months from 0; nanoseconds become microseconds.
    return CivilNow{local.tm_year + 1900,
                    local.tm_mon + 1,
                    local.tm_mday,
                    local.tm_hour,
                    local.tm_min,
                    local.tm_sec,
                    static_cast<int>(ts.tv_nsec / 1000)};
}

std::filesystem::path executable_path() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Without /proc the path is a guess next to the working folder.
    if (ec) return std::filesystem::current_path() / "cellora";
    return path;
}

void init_console() {}

namespace stop_request {
namespace {

std::atomic<bool> g_requested{false};
int g_pipe[2] = {-1, -1};

// Does only an atomic store and a write, both usable inside a handler. The pipe is non-blocking,
// so a full pipe loses the byte rather than hanging; the flag is already set.
void on_signal(int) {
    g_requested.store(true);
    if (g_pipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] auto n = ::write(g_pipe[1], &byte, 1);
    }
}

void ensure_pipe() {
    if (g_pipe[0] >= 0) return;
    if (::pipe(g_pipe) == 0) {
        for (int fd : g_pipe) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
}

} // namespace

void install_handlers() {
    ensure_pipe();
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    // A starter may hand these over blocked (the mask outlives exec): a stop
    // asked for meanwhile is pending, and is taken here rather than never.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGHUP);
    pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
}

bool wait_for(std::chrono::milliseconds timeout) {
    ensure_pipe();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!g_requested.load()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd fd{g_pipe[0], POLLIN, 0};
        // The pipe is drained so the next poll does not wake at once. The loop then rechecks the
        // flag, so a stop at 200 ms into a 500 ms wait returns true.
        if (::poll(&fd, 1, static_cast<int>(left.count())) > 0) {
            char drain[16];
            while (::read(g_pipe[0], drain, sizeof drain) > 0) {
            }
        }
    }
    return true;
}

bool requested() {
    return g_requested.load();
}

// Takes the signal's path, so a thread waiting in wait_for wakes too.
void request() {
    on_signal(0);
}

} // namespace stop_request

} // namespace cellora::platform
