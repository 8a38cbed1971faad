// SPDX-License-Identifier: GPL-2.0-or-later
#include "Bitmap.h"
#include "Exceptions.h"
#include "Picture.h"
#include "TestGraphic.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class PictureTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        TPicture::RegisterFileFormat(QStringLiteral("tg"), QStringLiteral("Test graphics"), GraphicClassOf<TTestGraphic>());
    }
    void TearDown() override { TPicture::UnregisterGraphicClass(TTestGraphic::StaticClassInfo()); }

    QString Path(const QString& name) const { return FDir.filePath(name); }
    QString Make(const QString& name, const QByteArray& bytes = "TGdata")
    {
        const QString path = Path(name);
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(WriteFile(path, bytes));
        return path;
    }

    QTemporaryDir FDir;
};

QString MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("(no exception)");
}

} // namespace

// The extension is the text after the last "." of the file-name part, looked up in lower case;
// the error quotes it as written.
TEST_F(PictureTest, LoadFromFileChoosesTheClassByExtension)
{
    struct Case {
        const char* Name;
        const char* Error; // nullptr: loads as a TTestGraphic
    };
    const Case cases[] = {
        { "plain.tg", nullptr },
        { "UPPER.TG", nullptr },
        { "Mixed.Tg", nullptr },
        { "two.dots.tg", nullptr },
        { "tg.txt", "Unknown picture file extension (.txt)" },
        { "two.tg.Txt", "Unknown picture file extension (.Txt)" },
        { "noextension", "Unknown picture file extension (.)" },
        { "trailing.", "Unknown picture file extension (.)" },
        { "folder.tg/inside", "Unknown picture file extension (.)" },
        { "folder.x/inside.tg", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TPicture picture;
        const QString path = Make(QString::fromLatin1(c.Name));
        if (c.Error) {
            EXPECT_EQ(MessageOf([&] { picture.LoadFromFile(path); }), QString::fromLatin1(c.Error));
            EXPECT_EQ(picture.Graphic(), nullptr);
        } else {
            picture.LoadFromFile(path);
            ASSERT_NE(picture.Graphic(), nullptr);
            EXPECT_EQ(picture.Graphic()->ClassName(), "TTestGraphic");
            EXPECT_EQ(static_cast<TTestGraphic*>(picture.Graphic())->Payload, QByteArray("data"));
        }
    }
}

TEST_F(PictureTest, NewestRegistrationIsUsed)
{
    TPicture::RegisterFileFormat(QStringLiteral("TG"), QStringLiteral("Other"), GraphicClassOf<TOtherTestGraphic>());
    TPicture picture;
    picture.LoadFromFile(Make(QStringLiteral("a.tg")));
    EXPECT_EQ(picture.Graphic()->ClassName(), "TOtherTestGraphic");
}

TEST_F(PictureTest, FailedLoadKeepsTheOldGraphicAndPassesTheException)
{
    TPicture picture;
    picture.LoadFromFile(Make(QStringLiteral("good.tg"), "TGold"));
    TGraphic* old = picture.Graphic();
    int changes = 0;
    picture.OnChange = [&](TObject*) { ++changes; };
    const int alive = TTestGraphic::Alive;

    EXPECT_THROW(picture.LoadFromFile(Make(QStringLiteral("bad.tg"), "XXnot")), EInvalidGraphic);
    EXPECT_THROW(picture.LoadFromFile(Path(QStringLiteral("missing.tg"))), EFOpenError);
    EXPECT_THROW(picture.LoadFromFile(Make(QStringLiteral("bad.bmp"), "BM garbage")), EInvalidGraphic);
    EXPECT_EQ(picture.Graphic(), old);
    EXPECT_EQ(static_cast<TTestGraphic*>(old)->Payload, QByteArray("old"));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(TTestGraphic::Alive, alive) << "the graphic made for a failed load is freed";
}

TEST_F(PictureTest, SuccessfulLoadAnnouncesOneChangeAndReplacesTheGraphic)
{
    TPicture picture;
    int changes = 0;
    picture.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &picture);
        ++changes;
    };
    const int alive = TTestGraphic::Alive;
    picture.LoadFromFile(Make(QStringLiteral("one.tg")));
    EXPECT_EQ(changes, 1);
    picture.LoadFromFile(Make(QStringLiteral("two.tg")));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(TTestGraphic::Alive, alive + 1) << "the picture holds one graphic; the old one is freed";

    // Changes of the graphic it holds are the picture's changes.
    picture.Graphic()->SetTransparent(true);
    EXPECT_EQ(changes, 3);

    picture.SetGraphic(nullptr);
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(TTestGraphic::Alive, alive);
    EXPECT_EQ(picture.Width(), 0);
}

TEST_F(PictureTest, ProgressOfTheGraphicReachesThePicture)
{
    TPicture picture;
    std::vector<std::pair<TProgressStage, int>> seen;
    TObject* sender = nullptr;
    picture.OnProgress = [&](TObject* s, TProgressStage stage, uint8_t percent, bool, const TRect&, const QString&) {
        sender = s;
        seen.emplace_back(stage, percent);
    };
    picture.LoadFromFile(Make(QStringLiteral("p.tg")));
    const std::vector<std::pair<TProgressStage, int>> expected = { { prStarting, 0 }, { prRunning, 50 }, { prEnding, 100 } };
    EXPECT_EQ(seen, expected) << "events during the load itself come through";
    EXPECT_EQ(sender, picture.Graphic());

    seen.clear();
    picture.Graphic()->Progress(picture.Graphic(), prRunning, 7, false, Rect(0, 0, 0, 0), QString());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].second, 7);
}

TEST_F(PictureTest, LoadsABitmapFileAndSavesItAgain)
{
    TBitmap source;
    source.SetPixelFormat(pf24bit);
    source.SetSize(3, 2);
    source.ScanLine(1)[2 * 3 + 2] = 0xC0; // red of the bottom-right pixel
    const QString path = Path(QStringLiteral("pic.BMP"));
    source.WriteToFile(path);

    TPicture picture;
    picture.LoadFromFile(path);
    ASSERT_NE(picture.Graphic(), nullptr);
    EXPECT_EQ(picture.Graphic()->ClassName(), "TBitmap");
    EXPECT_EQ(picture.Width(), 3);
    EXPECT_EQ(picture.Height(), 2);
    EXPECT_EQ(static_cast<TBitmap*>(picture.Graphic())->Image().pixel(2, 1), qRgb(0xC0, 0, 0));

    const QString copy = Path(QStringLiteral("copy.bmp"));
    picture.SaveToFile(copy);
    TPicture again;
    again.LoadFromFile(copy);
    EXPECT_TRUE(again.Graphic()->IsSameAs(picture.Graphic()));
}
