// SPDX-License-Identifier: GPL-2.0-or-later
#include "metadata/Exiv2Access_p.h"

#include "metadata/Metadata.h"

#include <QCoreApplication>
#include <cstring>

namespace MetadataAccess {

namespace {

// The toolkit's lock function: called with true to lock and false to unlock.
void LockXmp(void* mutex, bool lock)
{
    auto* m = static_cast<std::recursive_mutex*>(mutex);
    if (lock)
        m->lock();
    else
        m->unlock();
}

// Exiv2 writes its warnings and errors to the standard error by default; they are raised as
// errors where they matter, and a hostile file would fill the terminal.
void Silence(int, const char*) { }

const char XmpSignature[] = "http://ns.adobe.com/xap/1.0/";

} // namespace

std::recursive_mutex& XmpMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

void Start()
{
    static std::once_flag started;
    std::call_once(started, [] {
        Exiv2::LogMsg::setHandler(Silence);
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::enableBMFF(true);
        const std::lock_guard<std::recursive_mutex> lock(XmpMutex());
        Exiv2::XmpParser::initialize(LockXmp, &XmpMutex());
        Exiv2::XmpProperties::registerNs(ProgramXmpNamespace, ProgramXmpPrefix);
    });
}

bool IsReadFormat(int type)
{
    namespace T = Exiv2::ImageType;
    switch (type) {
    case T::jpeg: case T::png: case T::tiff: case T::webp: case T::bmff:
    case T::cr2: case T::crw: case T::mrw: case T::orf: case T::raf: case T::rw2:
        return true;
    default:
        return false;
    }
}

bool IsWrittenFormat(int type)
{
    namespace T = Exiv2::ImageType;
    return type == T::jpeg || type == T::png || type == T::tiff || type == T::webp;
}

int TypeOf(const QByteArray& file)
{
    if (file.isEmpty())
        return Exiv2::ImageType::none;
    return Exiv2::ImageFactory::getType(reinterpret_cast<const Exiv2::byte*>(file.constData()), long(file.size()));
}

TOpenedImage OpenAndRead(const QByteArray& file, TOpenFor purpose)
{
    TOpenedImage opened;
    if (purpose == TOpenFor::Writing) {
        opened.Bytes = QByteArray(file.constData(), file.size());
    } else if (TypeOf(file) == Exiv2::ImageType::crw) {
        // Zero bytes beyond the end that Exiv2 is told of: a string that runs to the end stops there.
        constexpr qsizetype Padding = 16;
        opened.Bytes = QByteArray(file.size() + Padding, '\0');
        std::memcpy(opened.Bytes.data(), file.constData(), size_t(file.size()));
    } else {
        opened.Bytes = file;
    }
    opened.Image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(opened.Bytes.constData()), long(file.size()));
    if (!opened.Image.get())
        throw Exiv2::Error(Exiv2::kerMemoryContainsUnknownImageType);
    const std::lock_guard<std::recursive_mutex> lock(XmpMutex());
    opened.Image->readMetadata();
    return opened;
}

QByteArray TiffHeaderOn(const QByteArray& block)
{
    static const QByteArray signature("Exif\0\0", 6);
    return block.startsWith(signature) ? block.mid(signature.size()) : block;
}

std::string XmpPacketOf(const QByteArray& block)
{
    // The signature and its terminating zero.
    const qsizetype signature = qsizetype(sizeof XmpSignature);
    const qsizetype skip = block.size() >= signature && std::memcmp(block.constData(), XmpSignature, size_t(signature)) == 0
        ? signature : 0;
    return std::string(block.constData() + skip, size_t(block.size() - skip));
}

QString Tr(const char* text) { return QCoreApplication::translate("Metadata", text); }

QString ReadError(const char* what)
{
    return Tr(QT_TRANSLATE_NOOP("Metadata", "The metadata cannot be read: %1")).arg(QString::fromUtf8(what).trimmed());
}

} // namespace MetadataAccess
