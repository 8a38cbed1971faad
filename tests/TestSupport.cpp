// SPDX-License-Identifier: GPL-2.0-or-later
#include "TestSetup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

QString SharedFolder(const QString& name)
{
    const QString path = QStringLiteral(PROJECT_SOURCE_DIR "/../shared/") + name;
    return QFileInfo(path).isDir() ? QDir::cleanPath(path) : QString();
}

struct NamedPipe::TWatch {
    std::mutex Mutex;
    std::condition_variable Stop;
    bool Stopping = false;
    std::atomic<bool> Waited = false;
    std::thread Thread;
};

NamedPipe::NamedPipe(QString path)
    : FPath(std::move(path))
    , FWatch(new TWatch)
{
    const QByteArray name = QFile::encodeName(FPath);
    if (::mkfifo(name.constData(), 0600) != 0)
        ADD_FAILURE() << "cannot make the named pipe " << name.constData();
    FWatch->Thread = std::thread([watch = FWatch, name] {
        std::unique_lock lock(watch->Mutex);
        auto next = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!watch->Stop.wait_until(lock, next, [watch] { return watch->Stopping; })) {
            // A writer's open succeeds only while a reader holds the pipe open or waits in its
            // open: that reader goes on, and reads the end of the pipe.
            const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                watch->Waited = true;
                ::close(fd);
            }
            next += std::chrono::milliseconds(200);
        }
    });
}

NamedPipe::~NamedPipe()
{
    {
        std::lock_guard lock(FWatch->Mutex);
        FWatch->Stopping = true;
    }
    FWatch->Stop.notify_all();
    FWatch->Thread.join();
    delete FWatch;
    ::unlink(QFile::encodeName(FPath).constData());
}

bool NamedPipe::Waited() const { return FWatch->Waited; }

bool MakeSocketFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address {};
    if (size_t(name.size()) >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound;
}
