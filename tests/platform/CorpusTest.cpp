// SPDX-License-Identifier: GPL-2.0-or-later
// The shared image corpora: the BMP suite, icons, and fuzzer regressions. Every file must either
// load with the right pixels or be refused with the class's "not valid" message; none may crash,
// hang or trip a sanitizer. Tests skip when the corpus is not there.

#include "Bitmap.h"
#include "Consts.h"
#include "Exceptions.h"
#include "Icon.h"
#include "Streams.h"
#include "TestSetup.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>
#include <iostream>
#include <map>

namespace {

struct LoadResult {
    bool Loaded = false;
    QString Error; // the message of a refusal
    QImage Image;
    TPixelFormat Format = pfDevice;
};

template <typename Graphic>
LoadResult Load(const QString& path, const QByteArray& bytes = {})
{
    LoadResult result;
    try {
        Graphic graphic;
        if (bytes.isNull()) {
            graphic.ReadFromFile(path);
        } else {
            TMemoryStream stream;
            stream.WriteBuffer(bytes.constData(), bytes.size());
            stream.SetPosition(0);
            graphic.ReadFromStream(stream);
        }
        result.Loaded = true;
        result.Image = graphic.Image();
        if constexpr (std::is_same_v<Graphic, TBitmap>)
            result.Format = graphic.PixelFormat();
    } catch (const EOutOfMemory& e) {
        result.Error = e.Message();
    } catch (const EInvalidGraphic& e) {
        result.Error = e.Message();
    }
    return result;
}

// Pixels that differ by more than the tolerance in any channel, compared premultiplied (so
// that every fully transparent pixel is alike). Pixels on which the reference renderings
// disagree with each other are left undefined by the format and not compared. -1: no
// reference of the image's size.
int64_t Mismatches(const QImage& image, const QStringList& references, int tolerance)
{
    QList<QImage> refs;
    for (const QString& path : references) {
        QImage ref(path);
        if (ref.size() == image.size())
            refs << ref.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    if (refs.isEmpty())
        return -1;
    const QImage ours = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int64_t count = 0;
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x) {
            const QRgb want = refs[0].pixel(x, y);
            if (std::any_of(refs.begin() + 1, refs.end(), [&](const QImage& r) { return r.pixel(x, y) != want; }))
                continue;
            const QRgb got = ours.pixel(x, y);
            const int d = std::max({ std::abs(qRed(got) - qRed(want)), std::abs(qGreen(got) - qGreen(want)),
                std::abs(qBlue(got) - qBlue(want)), std::abs(qAlpha(got) - qAlpha(want)) });
            if (d > tolerance)
                ++count;
        }
    return count;
}

// Channels of 5 or 6 bits are widened to 8 by bit replication in Qt and by rounded scaling in
// the references; the two differ by at most 1. Everything else compares exactly.
int ToleranceFor(TPixelFormat format) { return format == pf15bit || format == pf16bit ? 1 : 0; }

QStringList Files(const QString& folder, const QStringList& patterns)
{
    QStringList paths;
    for (const QString& name : QDir(folder).entryList(patterns, QDir::Files, QDir::Name))
        paths << folder + u'/' + name;
    return paths;
}

// REFERENCE-MAP.tsv: a BMP (relative to the suite) and its reference renderings, comma-separated.
std::map<QString, QStringList> ReferenceMap(const QString& suite)
{
    std::map<QString, QStringList> map;
    QFile file(suite + QStringLiteral("/REFERENCE-MAP.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        return map;
    file.readLine(); // column names
    while (!file.atEnd()) {
        const QStringList columns = QString::fromUtf8(file.readLine()).split(u'\t');
        if (columns.size() < 2)
            continue;
        QStringList references;
        for (const QString& ref : columns[1].split(u',', Qt::SkipEmptyParts))
            if (ref.trimmed() != QStringLiteral("N/A"))
                references << suite + u'/' + ref.trimmed();
        map[columns[0]] = references;
    }
    return map;
}

const QString InvalidBitmap = QStringLiteral("Bitmap image is not valid");
const QString InvalidIcon = QStringLiteral("Icon image is not valid");

} // namespace

TEST(BmpSuite, GoodFilesLoadWithTheReferencePixels)
{
    const QString suite = SharedFolder(QStringLiteral("testdata/bmpsuite"));
    if (suite.isEmpty())
        GTEST_SKIP() << "no BMP suite";
    const auto references = ReferenceMap(suite);
    int files = 0;
    for (const QString& path : Files(suite + QStringLiteral("/g"), { QStringLiteral("*.bmp") })) {
        const QString name = QStringLiteral("g/") + QFileInfo(path).fileName();
        SCOPED_TRACE(name.toStdString());
        const LoadResult result = Load<TBitmap>(path);
        ASSERT_TRUE(result.Loaded) << result.Error.toStdString();
        ASSERT_TRUE(references.count(name));
        EXPECT_EQ(Mismatches(result.Image, references.at(name), ToleranceFor(result.Format)), 0);
        ++files;
    }
    EXPECT_EQ(files, 27);
}

// Questionable and bad files: each is refused as not valid (or too large), or loads; a file
// that loads and has a reference rendering must show it.
TEST(BmpSuite, OtherFilesAreRefusedOrShownAsTheReferences)
{
    const QString suite = SharedFolder(QStringLiteral("testdata/bmpsuite"));
    if (suite.isEmpty())
        GTEST_SKIP() << "no BMP suite";
    const auto references = ReferenceMap(suite);
    // Files read honestly whose rendering still differs from the reference, and why.
    const std::map<QString, const char*> knownDifferences = {
        { "q/rgb24prof2.bmp", "its embedded colour profile swaps two channels back; profiles are not applied" },
    };
    for (const char* folder : { "q", "b", "x" }) {
        int loaded = 0, refused = 0;
        for (const QString& path : Files(suite + u'/' + QLatin1String(folder), { QStringLiteral("*.bmp") })) {
            const QString name = QLatin1String(folder) + u'/' + QFileInfo(path).fileName();
            SCOPED_TRACE(name.toStdString());
            const LoadResult result = Load<TBitmap>(path);
            if (!result.Loaded) {
                if (result.Error != SOutOfMemory()) {
                    EXPECT_EQ(result.Error, InvalidBitmap);
                }
                ++refused;
                continue;
            }
            ++loaded;
            EXPECT_GT(result.Image.width(), 0);
            EXPECT_GT(result.Image.height(), 0);
            const QStringList refs = references.count(name) ? references.at(name) : QStringList();
            if (refs.isEmpty() || knownDifferences.count(name))
                continue;
            EXPECT_EQ(Mismatches(result.Image, refs, ToleranceFor(result.Format)), 0);
        }
        std::cout << "[ corpus   ] bmpsuite/" << folder << ": " << loaded << " loaded, " << refused << " refused\n";
    }
}

// Every prefix length of a good file that matters to the reader: inside the file header, the
// info header, the palette and the pixels.
TEST(BmpSuite, TruncatedGoodFilesLoadOrAreRefused)
{
    const QString suite = SharedFolder(QStringLiteral("testdata/bmpsuite"));
    if (suite.isEmpty())
        GTEST_SKIP() << "no BMP suite";
    for (const QString& path : Files(suite + QStringLiteral("/g"), { QStringLiteral("*.bmp") })) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        for (const qsizetype n : { qsizetype(2), qsizetype(13), qsizetype(14), qsizetype(30), qsizetype(54), qsizetype(70),
                 bytes.size() / 2, bytes.size() - 1 }) {
            SCOPED_TRACE(testing::Message() << QFileInfo(path).fileName().toStdString() << " cut to " << n);
            const LoadResult result = Load<TBitmap>(QString(), bytes.left(n));
            if (!result.Loaded) {
                EXPECT_EQ(result.Error, InvalidBitmap);
            }
        }
    }
}

TEST(IcoCorpus, GoodFilesLoadWithTheReferencePixels)
{
    const QString folder = SharedFolder(QStringLiteral("testdata/ico"));
    if (folder.isEmpty())
        GTEST_SKIP() << "no icon corpus";
    int files = 0, compared = 0;
    for (const QString& path : Files(folder + QStringLiteral("/good"), { QStringLiteral("*.ico") })) {
        SCOPED_TRACE(QFileInfo(path).fileName().toStdString());
        const LoadResult result = Load<TIcon>(path);
        ASSERT_TRUE(result.Loaded) << result.Error.toStdString();
        ++files;
        const QString reference = folder + QStringLiteral("/reference/") + QFileInfo(path).fileName() + QStringLiteral(".png");
        if (!QFile::exists(reference))
            continue;
        EXPECT_EQ(Mismatches(result.Image, { reference }, 0), 0);
        ++compared;
    }
    EXPECT_EQ(files, 12);
    EXPECT_EQ(compared, 9);
}

TEST(IcoCorpus, BadAndCraftedFilesAreRefusedOrReadSafely)
{
    const QString folder = SharedFolder(QStringLiteral("testdata/ico"));
    if (folder.isEmpty())
        GTEST_SKIP() << "no icon corpus";
    enum Expect { Loads, Refused, Either };
    // The crafted cases (CASES.tsv) and what each must give.
    const std::map<QString, Expect> crafted = {
        { "ico_valid_16x16_32bpp.ico", Loads },
        { "ico_count_65535_header_only.ico", Refused },
        { "ico_entry_offset_past_eof.ico", Refused },
        { "ico_entry_size_huge.ico", Either },
        { "ico_dib_height_zero.ico", Refused },
        { "ico_dib_negative_height.ico", Either },
        { "ico_dib_32767x32767_bomb.ico", Refused },
        { "ico_png_65535x65535_bomb.ico", Refused },
        { "ico_pal8_index_out_of_range.ico", Either },
    };
    int loaded = 0, refused = 0;
    QStringList paths = Files(folder + QStringLiteral("/bad"), { QStringLiteral("*.ico") });
    paths += Files(folder + QStringLiteral("/crafted"), { QStringLiteral("*.ico") });
    for (const QString& path : paths) {
        const QString name = QFileInfo(path).fileName();
        SCOPED_TRACE(name.toStdString());
        const LoadResult result = Load<TIcon>(path);
        const bool isCrafted = path.contains(QStringLiteral("/crafted/"));
        if (isCrafted) {
            ASSERT_TRUE(crafted.count(name)) << "a crafted case without an expectation here";
        }
        const Expect expect = isCrafted ? crafted.at(name) : Either;
        if (result.Loaded) {
            ++loaded;
            EXPECT_NE(expect, Refused);
            EXPECT_GT(result.Image.width(), 0);
        } else {
            ++refused;
            EXPECT_NE(expect, Loads);
            EXPECT_EQ(result.Error, InvalidIcon);
        }
    }
    if (const auto valid = Load<TIcon>(folder + QStringLiteral("/crafted/ico_valid_16x16_32bpp.ico")); valid.Loaded) {
        EXPECT_EQ(valid.Image.width(), 16);
        EXPECT_EQ(valid.Image.height(), 16);
    }
    std::cout << "[ corpus   ] ico bad+crafted: " << loaded << " loaded, " << refused << " refused\n";
}

TEST(FuzzRegressions, BitmapsAndIconsAreRefusedOrReadSafely)
{
    const QString folder = SharedFolder(QStringLiteral("testdata/fuzz-regressions"));
    if (folder.isEmpty())
        GTEST_SKIP() << "no fuzz regressions";
    int loaded = 0, refused = 0;
    for (const char* sub : { "qtqa", "image-rs" }) {
        // JPEG regressions belong to the JPEG tests.
        for (const QString& path : Files(folder + u'/' + QLatin1String(sub), { QStringLiteral("*.bmp"), QStringLiteral("*.ico") })) {
            SCOPED_TRACE(path.toStdString());
            const bool icon = path.endsWith(QStringLiteral(".ico"));
            const LoadResult result = icon ? Load<TIcon>(path) : Load<TBitmap>(path);
            if (result.Loaded) {
                ++loaded;
                EXPECT_GT(result.Image.width(), 0);
            } else {
                ++refused;
                if (result.Error != SOutOfMemory()) {
                    EXPECT_EQ(result.Error, icon ? InvalidIcon : InvalidBitmap);
                }
            }
        }
    }
    std::cout << "[ corpus   ] fuzz regressions (bmp, ico): " << loaded << " loaded, " << refused << " refused\n";
}
