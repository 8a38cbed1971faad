// SPDX-License-Identifier: GPL-2.0-or-later
#include "sandbox/Helper_p.h"

#include "sandbox/DecoderMessages_p.h"
#include "sandbox/DecoderServer.h"

#include <QCoreApplication>
#include <optional>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sandbox {

namespace {

// A socket pair for a helper: the viewer's end, and the helper's on a descriptor above the
// standard ones, so that it can be moved to 3 in the child.
bool Pair(TFd& ours, TFd& theirs)
{
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0)
        return false;
    ours = TFd(fds[0]);
    theirs = TFd(fds[1]);
    if (theirs.Get() <= 3)
        theirs = TFd(fcntl(theirs.Get(), F_DUPFD_CLOEXEC, 10));
    return theirs.IsValid();
}

} // namespace

THelper::THelper(pid_t pid, TFd socket)
    : FPid(pid)
    , FSocket(std::move(socket))
{
}

THelper::~THelper() { Discard(); }

std::unique_ptr<THelper> THelper::Spawn(const TDecoderPoolSettings& settings)
{
    TFd ours, theirs;
    if (!Pair(ours, theirs))
        return nullptr;
    const QByteArray program = settings.Program.toLocal8Bit();
    const QByteArray socket = QByteArrayLiteral("--socket=3");
    const QByteArray memory = "--memory=" + QByteArray::number(qlonglong(settings.MemoryBytes));
    char* argv[] = { const_cast<char*>(program.constData()), const_cast<char*>(socket.constData()),
        const_cast<char*>(memory.constData()), nullptr };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, theirs.Get(), 3);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return nullptr;
    return std::unique_ptr<THelper>(new THelper(pid, std::move(ours)));
}

std::unique_ptr<THelper> THelper::Fork(const TDecoderPoolSettings& settings)
{
    TFd ours, theirs;
    if (!Pair(ours, theirs))
        return nullptr;
    const pid_t pid = fork();
    if (pid < 0)
        return nullptr;
    if (pid == 0) {
        ours.Release();
        const int socket = theirs.Release();
        TDecoderPool::ForgetInForkedHelper();
        EnterNamespaces();
        RunDecoderHelper(socket, settings.MemoryBytes);
    }
    return std::unique_ptr<THelper>(new THelper(pid, std::move(ours)));
}

void THelper::Discard()
{
    if (FPid > 0) {
        kill(FPid, SIGKILL);
        while (waitpid(FPid, nullptr, 0) < 0 && errno == EINTR) {
        }
        FPid = -1;
    }
    FSocket.Reset();
    FDead = true;
}

// Why the helper ended, once it has: it is reaped here.
QString THelper::Ending()
{
    int status = 0;
    pid_t reaped = -1;
    // The socket closes as the process ends; its exit status follows a moment later.
    for (int tries = 0; tries < 200; ++tries) {
        reaped = waitpid(FPid, &status, WNOHANG);
        if (reaped != 0 || (reaped < 0 && errno != EINTR))
            break;
        usleep(5000);
    }
    if (reaped == 0) {
        kill(FPid, SIGKILL);
        waitpid(FPid, &status, 0);
    }
    FPid = -1;
    FSocket.Reset();
    FDead = true;
    if (reaped > 0 && WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        if (signal == SIGXCPU)
            return QCoreApplication::translate("TDecoderPool", "the decoder used up its processor time");
        return QCoreApplication::translate("TDecoderPool", "the decoder crashed (signal %1, %2)").arg(signal).arg(QString::fromLocal8Bit(strsignal(signal)));
    }
    if (reaped > 0 && WIFEXITED(status))
        return QCoreApplication::translate("TDecoderPool", "the decoder ended unexpectedly (exit code %1)").arg(WEXITSTATUS(status));
    return QCoreApplication::translate("TDecoderPool", "the decoder ended unexpectedly");
}

void THelper::Fail(const QString& reason) { throw ESandboxFailure::Because(reason); }

void THelper::AwaitReady(const TDecoderPoolSettings& settings)
{
    if (FReady)
        return;
    TMessage ready;
    const TReceive received = ReceiveMessage(FSocket.Get(), settings.StartTimeout, ready);
    if (received == TReceive::TimedOut) {
        Discard();
        Fail(QCoreApplication::translate("TDecoderPool", "the decoder did not start within %1 seconds").arg(settings.StartTimeout.count() / 1000.0));
    }
    if (received != TReceive::Received)
        Fail(received == TReceive::Closed ? Ending() : (Discard(), QCoreApplication::translate("TDecoderPool", "the decoder sent a reply that is not valid")));
    try {
        TWireReader reader(ready.Body);
        if (reader.U32() != rpReady)
            throw EWire();
        FSeal.Namespaces = reader.U32() != 0;
        FSeal.Filter = reader.U32() != 0;
        FSeal.Why = reader.Text();
        reader.End();
    } catch (const EWire&) {
        Discard();
        Fail(QCoreApplication::translate("TDecoderPool", "the decoder sent a reply that is not valid"));
    }
    FReady = true;
}

// The percent of a progress message; none when the message is another.
std::optional<int> ProgressOf(const TMessage& message)
{
    try {
        TWireReader reader(message.Body);
        if (reader.U32() != rpProgress)
            return std::nullopt;
        const uint32_t percent = reader.U32();
        reader.End();
        if (percent > 100)
            throw EWire();
        return int(percent);
    } catch (const EWire&) {
        return std::nullopt;
    }
}

TMessage THelper::Call(const QByteArray& request, const std::vector<int>& fds, const TDecoderPoolSettings& settings,
    std::chrono::milliseconds timeout, const TRawProgress& progress)
{
    if (FDead)
        Fail(QCoreApplication::translate("TDecoderPool", "the decoder ended unexpectedly"));
    AwaitReady(settings);
    ++Served;
    if (!SendMessage(FSocket.Get(), request, fds))
        Fail(Ending());
    TMessage reply;
    TReceive received;
    // A helper sends a progress message only when the percentage changes: more than that many
    // is a helper that would keep the wait going for ever.
    int progressMessages = 0;
    while ((received = ReceiveMessage(FSocket.Get(), timeout, reply)) == TReceive::Received) {
        const std::optional<int> percent = ProgressOf(reply);
        if (!percent)
            return reply;
        if (++progressMessages > 101) {
            received = TReceive::Broken;
            break;
        }
        bool goOn = true;
        try {
            goOn = !progress || progress(*percent);
        } catch (...) {
            Discard();
            throw;
        }
        if (!goOn) {
            // The helper would go on developing: it is ended, and a fresh one takes its place.
            Discard();
            throw EAbort();
        }
    }
    switch (received) {
    case TReceive::Received:
        break;
    case TReceive::TimedOut:
        Discard();
        Fail(QCoreApplication::translate("TDecoderPool", "the decoder did not finish within %1 seconds").arg(timeout.count() / 1000.0));
    case TReceive::Closed:
        Fail(Ending());
    case TReceive::Broken:
        break;
    }
    Discard();
    Fail(QCoreApplication::translate("TDecoderPool", "the decoder sent a reply that is not valid"));
}

} // namespace sandbox
