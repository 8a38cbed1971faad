// SPDX-License-Identifier: GPL-2.0-or-later
// The step over a listed folder's names that makes a RAW file and the JPEG (or HEIF) beside it one
// item: which names pair, where the item stands in the order, and the stems that stay apart.

#include "browse/PhotoPairs.h"

#include <gtest/gtest.h>

namespace {

QStringList Names(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* name : names)
        list.append(QString::fromUtf8(name));
    return list;
}

// Items written as "name" for a file alone and "name+raw" for a pair.
QStringList Written(const QList<TPhotoItem>& items)
{
    QStringList written;
    for (const TPhotoItem& item : items)
        written.append(item.Raw.isEmpty() ? item.Name : item.Name + u'+' + item.Raw);
    return written;
}

} // namespace

TEST(PhotoPairs, ARawAndItsJpegAreOneItemAtTheJpegsPlace)
{
    const struct {
        const char* Case;
        QStringList Names; // in the list's order
        QStringList Items;
    } cases[] = {
        { "the RAW first in the order", Names({ "a.CR2", "a.JPG", "b.jpg" }), Names({ "a.JPG+a.CR2", "b.jpg" }) },
        { "the RAW after, other files between", Names({ "z.jpg", "a.jpeg", "m.png", "a.nef" }), Names({ "z.jpg", "a.jpeg+a.nef", "m.png" }) },
        { "extensions in any case", Names({ "a.Jpg", "a.dNg" }), Names({ "a.Jpg+a.dNg" }) },
        { "stems compared exactly", Names({ "img.jpg", "IMG.CR2" }), Names({ "img.jpg", "IMG.CR2" }) },
        { "a HEIF where there is no JPEG", Names({ "a.HIF", "a.ARW" }), Names({ "a.HIF+a.ARW" }) },
        { "the JPEG before the HEIF", Names({ "a.heic", "a.jpg", "a.raf" }), Names({ "a.heic", "a.jpg+a.raf" }) },
        { "two RAW files: ambiguous", Names({ "a.cr2", "a.dng", "a.jpg" }), Names({ "a.cr2", "a.dng", "a.jpg" }) },
        { "two JPEGs: ambiguous", Names({ "a.jpg", "a.jpeg", "a.orf" }), Names({ "a.jpg", "a.jpeg", "a.orf" }) },
        { "two HEIFs: ambiguous", Names({ "a.heic", "a.hif", "a.cr3" }), Names({ "a.heic", "a.hif", "a.cr3" }) },
        { "other files of the stem stay", Names({ "a.png", "a.jpg", "a.pef", "a.tif" }), Names({ "a.png", "a.jpg+a.pef", "a.tif" }) },
        { "a RAW alone", Names({ "a.rw2", "b.jpg" }), Names({ "a.rw2", "b.jpg" }) },
        { "the stem up to the last dot", Names({ "a.b.jpg", "a.b.srw", "a.jpg" }), Names({ "a.b.jpg+a.b.srw", "a.jpg" }) },
        { "hidden names", Names({ ".a.jpg", ".a.3fr" }), Names({ ".a.jpg+.a.3fr" }) },
        { "a name that is only an extension", Names({ ".jpg", ".cr2" }), Names({ ".jpg", ".cr2" }) },
        { "no extension", Names({ "a", "a.jpg", "cr2" }), Names({ "a", "a.jpg", "cr2" }) },
        { "nothing", QStringList(), QStringList() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        EXPECT_EQ(Written(PairPhotos(c.Names)), c.Items);
    }
}

TEST(PhotoPairs, RawNamesAreKnownByTheirExtension)
{
    for (const char* name : { "a.dng", "A.CR3", "b.c.NEF", "x.x3f", "y.iiq" })
        EXPECT_TRUE(IsRawName(QString::fromLatin1(name))) << name;
    for (const char* name : { "a.jpg", "a.tif", "dng", ".dng", "a.dng.xmp", "a.cr2~" })
        EXPECT_FALSE(IsRawName(QString::fromLatin1(name))) << name;
}
