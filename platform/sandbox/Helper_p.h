// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Not API: one decoder helper process as the viewer sees it: its process id and its end of the
// socket. A call sends a request and waits, within the timeout, for the reply; a helper that
// does not answer in time, ends, or breaks the protocol is killed and reaped, and the call
// raises ESandboxFailure saying which it was.
//
// Threads: the one thread that leased it.

#include "sandbox/DecoderPool.h"
#include "sandbox/Seal.h"
#include "sandbox/Wire_p.h"

#include <sys/types.h>

namespace sandbox {

class THelper {
public:
    // A helper started from the program of the settings, or forked from this process; none
    // when the system cannot start one.
    static std::unique_ptr<THelper> Spawn(const TDecoderPoolSettings& settings);
    static std::unique_ptr<THelper> Fork(const TDecoderPoolSettings& settings);
    ~THelper();
    THelper(const THelper&) = delete;
    THelper& operator=(const THelper&) = delete;

    // The reply to the request; raises ESandboxFailure when there is none.
    // Progress messages that come before the reply go to the handler; when it returns false the
    // helper is ended and the call raises EAbort. Each one restarts the wait.
    TMessage Call(const QByteArray& request, const std::vector<int>& fds, const TDecoderPoolSettings& settings,
        std::chrono::milliseconds timeout, const TRawProgress& progress = {});
    // Whether it may serve another request.
    bool IsUsable() const { return !FDead; }
    // Ends it now: what it sent cannot be trusted.
    void Discard();
    const TSealReport& Seal() const { return FSeal; }
    pid_t Pid() const { return FPid; }

    uint64_t LastId = 0; // the picture it has open
    int Served = 0;

private:
    THelper(pid_t pid, TFd socket);
    void AwaitReady(const TDecoderPoolSettings& settings);
    [[noreturn]] void Fail(const QString& reason);
    QString Ending();

    pid_t FPid;
    TFd FSocket;
    bool FReady = false;
    bool FDead = false;
    TSealReport FSeal;
};

} // namespace sandbox
