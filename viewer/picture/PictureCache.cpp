// SPDX-License-Identifier: GPL-2.0-or-later
#include "picture/PictureCache.h"

#include <QFileInfo>
#include <sys/stat.h>

TFileStamp TFileStamp::Of(const QString& path)
{
    struct stat status {};
    if (stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    TFileStamp stamp;
    stamp.Size = status.st_size;
    stamp.Modified = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
    stamp.Inode = status.st_ino;
    return stamp;
}

namespace {

qint64 ImageBytes(const QImage& image) { return image.isNull() ? 0 : image.sizeInBytes(); }

} // namespace

qint64 TDecodedPicture::Bytes() const
{
    qint64 bytes = Bitmap ? ImageBytes(Bitmap->Image()) : 0;
    // The shown image often is the bitmap's own pixels, shared.
    if (!Bitmap || Display.constBits() != Bitmap->Image().constBits())
        bytes += ImageBytes(Display);
    bytes += ImageBytes(Reduced);
    if (Graphic && !Bitmap)
        bytes += qint64(FullSize.width()) * FullSize.height() * 4;
    return bytes;
}

TPictureCache::TPictureCache(qint64 budget)
    : FBudget(std::max<qint64>(budget, 0))
{
}

qint64 TPictureCache::Budget() const
{
    std::lock_guard lock(FMutex);
    return FBudget;
}

qint64 TPictureCache::Bytes() const
{
    std::lock_guard lock(FMutex);
    return FBytes;
}

int TPictureCache::Count() const
{
    std::lock_guard lock(FMutex);
    return static_cast<int>(FEntries.size());
}

void TPictureCache::SetBudget(qint64 bytes)
{
    std::lock_guard lock(FMutex);
    FBudget = std::max<qint64>(bytes, 0);
    Trim(FBudget);
}

TDecodedPictureRef TPictureCache::Find(const TDecodeKey& key)
{
    std::lock_guard lock(FMutex);
    for (auto entry = FEntries.begin(); entry != FEntries.end(); ++entry)
        if (entry->Key == key) {
            FEntries.splice(FEntries.begin(), FEntries, entry);
            return FEntries.front().Picture;
        }
    return nullptr;
}

void TPictureCache::Insert(const TDecodeKey& key, TDecodedPictureRef picture)
{
    std::lock_guard lock(FMutex);
    DropLocked([&](const TDecodeKey& k) { return k == key; });
    const qint64 bytes = picture ? picture->Bytes() : 0;
    if (!picture || bytes > FBudget)
        return;
    Trim(FBudget - bytes);
    FEntries.push_front({ key, std::move(picture), bytes });
    FBytes += bytes;
}

void TPictureCache::DropIf(const std::function<bool(const TDecodeKey&)>& predicate)
{
    std::lock_guard lock(FMutex);
    DropLocked(predicate);
}

void TPictureCache::DropLocked(const std::function<bool(const TDecodeKey&)>& predicate)
{
    for (auto entry = FEntries.begin(); entry != FEntries.end();) {
        if (predicate(entry->Key)) {
            FBytes -= entry->Bytes;
            entry = FEntries.erase(entry);
        } else {
            ++entry;
        }
    }
}

void TPictureCache::Trim(qint64 budget)
{
    while (!FEntries.empty() && FBytes > budget) {
        FBytes -= FEntries.back().Bytes;
        FEntries.pop_back();
    }
}

void TPictureCache::DropUnfit(const TDecodeOptions& chosen, const TDisplayOptions& display)
{
    DropIf([&](const TDecodeKey& key) { return !key.Fits(chosen, display); });
}
