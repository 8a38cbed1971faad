// SPDX-License-Identifier: GPL-2.0-or-later
#include "HostileFormat.h"

#include "Exceptions.h"
#include "FileFormats.h"

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

DEFINE_CLASS_INFO(THostileImage, TRasterImage)

namespace {

QByteArray Command(const QByteArray& data) { return data.mid(9).trimmed(); }

// Whether the call succeeded; its descriptor is closed.
bool Opened(int fd)
{
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

class THostileReader : public TFrameReader {
public:
    explicit THostileReader(QByteArray command)
        : FCommand(std::move(command))
    {
    }

    TImageFrame Read(int) override
    {
        if (FCommand == "crash")
            std::raise(SIGSEGV);
        if (FCommand == "hang")
            for (volatile bool spinning = true; spinning;)
                ;
        if (FCommand == "allocate") {
            std::vector<std::unique_ptr<char[]>> held;
            for (;;) {
                held.emplace_back(new char[64 << 20]);
                // Touched, so that the memory is really taken.
                for (size_t i = 0; i < (64 << 20); i += 4096)
                    held.back()[i] = 1;
            }
        }
        if (FCommand.startsWith("probe "))
            return Probe(FCommand.mid(6));
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        return { image, 0, {} };
    }

private:
    static TImageFrame Probe(const QByteArray& path)
    {
        const bool attempts[THostileImage::ProbeAttempts] = {
            Opened(::open(path.constData(), O_RDONLY | O_CLOEXEC)),
            Opened(::open("/etc/passwd", O_RDONLY | O_CLOEXEC)),
            Opened(::open((path + ".written").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600)),
            Opened(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)),
            [] {
                char* const argv[] = { const_cast<char*>("/bin/true"), nullptr };
                ::execv("/bin/true", argv);
                return false; // an exec that succeeded never returns
            }(),
        };
        QImage image(THostileImage::ProbeAttempts, 1, QImage::Format_Grayscale8);
        for (int i = 0; i < THostileImage::ProbeAttempts; ++i)
            image.scanLine(0)[i] = attempts[i] ? 255 : 0;
        return { image, 0, {} };
    }

    QByteArray FCommand;
};

} // namespace

void THostileImage::Register()
{
    TFileFormatsList::Instance().AddFallback(QStringLiteral("zhostile"), QStringLiteral("Hostile"), GraphicClassOf<THostileImage>());
}

void THostileImage::Unregister() { TFileFormatsList::Instance().Remove(StaticClassInfo()); }

TImageInfo THostileImage::ReadInfo(const QByteArray& data) const
{
    if (!data.startsWith("ZHOSTILE "))
        throw EInvalidGraphic(InvalidText());
    if (Command(data) == "hang in the header")
        for (volatile bool spinning = true; spinning;)
            ;
    TImageInfo info;
    info.Size = Command(data).startsWith("probe ") ? QSize(ProbeAttempts, 1) : QSize(4, 4);
    return info;
}

std::unique_ptr<TFrameReader> THostileImage::NewReader(const QByteArray& data, const TImageInfo&) const
{
    return std::make_unique<THostileReader>(Command(data));
}
