// SPDX-License-Identifier: GPL-2.0-or-later
// The cache of decoded pictures: bounded by memory, least recently used out first, keyed by the
// file as it is on disk and the options of the decode.

#include "picture/PictureCache.h"

#include <gtest/gtest.h>

namespace {

TDecodedPictureRef PictureOf(int width, int height)
{
    auto picture = std::make_shared<TDecodedPicture>();
    picture->Bitmap = std::make_unique<TBitmap>();
    picture->Bitmap->SetSize(width, height);
    picture->Display = picture->Bitmap->Image();
    picture->FullSize = QSize(width, height);
    return picture;
}

TDecodeKey KeyOf(const QString& path, int denominator = 1)
{
    TDecodeOptions options;
    options.Jpeg = true;
    options.Denominator = denominator;
    return { path, { 1, 1, 1 }, options, {} };
}

// Whether the cache holds the key, without making it the most recently used.
bool Holds(TPictureCache& cache, const TDecodeKey& key)
{
    bool found = false;
    cache.DropIf([&](const TDecodeKey& held) {
        found = found || held == key;
        return false;
    });
    return found;
}

} // namespace

TEST(PictureCache, KeepsTheMostRecentlyUsedWithinItsBudget)
{
    const qint64 one = PictureOf(100, 100)->Bytes(); // 100 rows of 300 bytes
    TPictureCache cache(3 * one);
    for (const char* name : { "a", "b", "c" })
        cache.Insert(KeyOf(name), PictureOf(100, 100));
    EXPECT_EQ(cache.Count(), 3);
    EXPECT_NE(cache.Find(KeyOf("a")), nullptr); // a is now the most recent
    cache.Insert(KeyOf("d"), PictureOf(100, 100));
    EXPECT_FALSE(Holds(cache, KeyOf("b"))) << "the least recently used went";
    EXPECT_TRUE(Holds(cache, KeyOf("a")));
    EXPECT_LE(cache.Bytes(), cache.Budget());

    EXPECT_EQ(cache.Find(KeyOf("a", 2)), nullptr) << "another scale is another picture";
    TDecodeKey changed = KeyOf("a");
    changed.Stamp.Modified = 2;
    EXPECT_EQ(cache.Find(changed), nullptr) << "a file changed on disk is another picture";

    cache.Insert(KeyOf("huge"), PictureOf(400, 400));
    EXPECT_FALSE(Holds(cache, KeyOf("huge"))) << "larger than the whole budget";
    cache.DropIf([](const TDecodeKey& key) { return key.Path == "a"; });
    EXPECT_FALSE(Holds(cache, KeyOf("a")));
    cache.SetBudget(0);
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_EQ(cache.Bytes(), 0);
}
