// SPDX-License-Identifier: GPL-2.0-or-later
#include "Bitmap.h"
#include "FileFormats.h"
#include "FormatFixtures.h"
#include "HeifImage.h"
#include "Icon.h"
#include "Metafile.h"
#include "Picture.h"
#include "QtImages.h"
#include "RawExtensions.h"
#include "TestGraphic.h"

#include <gtest/gtest.h>

namespace {

// A stand-in for a JPEG graphic class, registered by the test as a real one would register itself.
class TJpegStandIn : public TTestGraphic {
    DECLARE_CLASS_INFO()
};
DEFINE_CLASS_INFO(TJpegStandIn, TTestGraphic)

// Unregisters the class at the end of the test, whatever happened in it.
struct RegistrationGuard {
    const TClassInfo& Class;
    ~RegistrationGuard() { TPicture::UnregisterGraphicClass(Class); }
};

QStringList Extensions()
{
    QStringList result;
    for (const TFileFormat& f : TFileFormatsList::Instance().Formats())
        result << f.Extension + u'=' + f.Description + u'=' + QString::fromLatin1(f.GraphicClass.Info->Name);
    return result;
}

const QStringList BuiltIn = {
    "wmf=Metafiles=TMetafile",
    "emf=Enhanced Metafiles=TMetafile",
    "ico=Icons=TIcon",
    "bmp=Bitmaps=TBitmap",
};

} // namespace

TEST(FileFormats, BuiltInEntriesInOrder)
{
    EXPECT_EQ(Extensions(), BuiltIn);
    EXPECT_EQ(GraphicFileMask(TGraphic::StaticClassInfo()), "*.bmp;*.ico;*.emf;*.wmf");
    EXPECT_EQ(GraphicFilter(TBitmap::StaticClassInfo()), "Bitmaps (*.bmp)|*.bmp") << "one entry has no All line";
    EXPECT_EQ(GraphicFileMask(TMetafile::StaticClassInfo()), "*.emf;*.wmf");
}

TEST(FileFormats, RegisteredClassJoinsMaskAndFilterNewestFirstAndLeavesAgain)
{
    {
        RegistrationGuard guard { TJpegStandIn::StaticClassInfo() };
        TPicture::RegisterFileFormat(QStringLiteral("jpeg"), QStringLiteral("JPEG Image File"), GraphicClassOf<TJpegStandIn>());
        TPicture::RegisterFileFormat(QStringLiteral("jpg"), QStringLiteral("JPEG Image File"), GraphicClassOf<TJpegStandIn>());

        EXPECT_EQ(GraphicFileMask(TGraphic::StaticClassInfo()), "*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf");
        EXPECT_EQ(GraphicFilter(TGraphic::StaticClassInfo()),
            "All (*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf)|*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf"
            "|JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp"
            "|Icons (*.ico)|*.ico|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf");
        EXPECT_EQ(GraphicFilter(TJpegStandIn::StaticClassInfo()),
            "All (*.jpg;*.jpeg)|*.jpg;*.jpeg|JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg");

        for (const char* extension : { "jpg", "JPEG", "Jpg" }) {
            SCOPED_TRACE(extension);
            const auto found = TFileFormatsList::Instance().FindExtension(QString::fromLatin1(extension));
            ASSERT_TRUE(found);
            EXPECT_EQ(found->Info, &TJpegStandIn::StaticClassInfo());
        }
        EXPECT_EQ(Extensions().size(), 6);
    }
    EXPECT_EQ(Extensions(), BuiltIn) << "every registration of the class is gone";
    EXPECT_FALSE(TFileFormatsList::Instance().FindExtension(QStringLiteral("jpg")));
    EXPECT_EQ(GraphicFileMask(TGraphic::StaticClassInfo()), "*.bmp;*.ico;*.emf;*.wmf");
}

TEST(FileFormats, NewestRegistrationOfAnExtensionWinsUntilItIsRemoved)
{
    RegistrationGuard first { TTestGraphic::StaticClassInfo() };
    TPicture::RegisterFileFormat(QStringLiteral("BMP"), QStringLiteral("Test bitmaps"), GraphicClassOf<TTestGraphic>());
    auto found = TFileFormatsList::Instance().FindExtension(QStringLiteral("bmp"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Info, &TTestGraphic::StaticClassInfo()) << "a new registration hides the built-in one";
    EXPECT_EQ(TFileFormatsList::Instance().Formats().back().Extension, "bmp") << "kept in lower case";

    TPicture::UnregisterGraphicClass(TTestGraphic::StaticClassInfo());
    found = TFileFormatsList::Instance().FindExtension(QStringLiteral("bmp"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Info, &TBitmap::StaticClassInfo());
    EXPECT_EQ(Extensions(), BuiltIn);
}

TEST(FileFormats, ClipboardFormatsFollowTheSameRules)
{
    RegistrationGuard guard { TTestGraphic::StaticClassInfo() };
    constexpr uint16_t Format = 0xC123;
    EXPECT_FALSE(TFileFormatsList::Instance().FindClipboardFormat(Format));
    TPicture::RegisterClipboardFormat(Format, GraphicClassOf<TTestGraphic>());
    TPicture::RegisterClipboardFormat(Format, GraphicClassOf<TOtherTestGraphic>());
    auto found = TFileFormatsList::Instance().FindClipboardFormat(Format);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Info, &TOtherTestGraphic::StaticClassInfo());
    // Unregistering a class removes the classes derived from it too.
    TPicture::UnregisterGraphicClass(TTestGraphic::StaticClassInfo());
    EXPECT_FALSE(TFileFormatsList::Instance().FindClipboardFormat(Format));
}

// The formats beyond the platform's own come after every other registration in the texts, and
// any other registration of one of their extensions wins over them.
TEST(FileFormats, FallbacksComeLastAndLoseToEveryOtherRegistration)
{
    RegistrationGuard jpeg { TJpegStandIn::StaticClassInfo() };
    {
        ImageFormatsGuard formats;
        TPicture::RegisterFileFormat(QStringLiteral("jpeg"), QStringLiteral("JPEG Image File"), GraphicClassOf<TJpegStandIn>());
        TPicture::RegisterFileFormat(QStringLiteral("jpg"), QStringLiteral("JPEG Image File"), GraphicClassOf<TJpegStandIn>());
        // The camera RAW formats come last, in the order of their list.
        QString raw;
        for (const TRawFormat& format : RawFormats())
            raw += QStringLiteral(";*.") + QLatin1StringView(format.Extension);
        const QString beyond = "*.png;*.gif;*.webp;*.tif;*.tiff;*.svg;*.svgz;*.heic;*.heif;*.hif;*.avif;*.jxl;*.tga;*.icns;*.wbmp" + raw;
        EXPECT_EQ(GraphicFileMask(TGraphic::StaticClassInfo()), "*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf;" + beyond);
        EXPECT_TRUE(GraphicFilter(TGraphic::StaticClassInfo()).contains("|Apple Icon Images (*.icns)|*.icns|WBMP Images (*.wbmp)|*.wbmp|Adobe DNG Images (*.dng)|*.dng|"));
        EXPECT_EQ(GraphicFileMask(TRasterImage::StaticClassInfo()),
            "*.png;*.gif;*.webp;*.tif;*.tiff;*.heic;*.heif;*.hif;*.avif;*.jxl;*.tga;*.icns;*.wbmp");
        EXPECT_EQ(TFileFormatsList::Instance().FindExtension("TIFF")->Info, &TTiffImage::StaticClassInfo());
        EXPECT_EQ(TFileFormatsList::Instance().FindExtension("avif")->Info, &TAvifImage::StaticClassInfo());

        TPicture::RegisterFileFormat(QStringLiteral("png"), QStringLiteral("Other"), GraphicClassOf<TJpegStandIn>());
        EXPECT_EQ(TFileFormatsList::Instance().FindExtension("png")->Info, &TJpegStandIn::StaticClassInfo());
        EXPECT_TRUE(GraphicFileMask(TGraphic::StaticClassInfo()).startsWith("*.png;*.jpg;"));
    }
    TPicture::UnregisterGraphicClass(TJpegStandIn::StaticClassInfo());
    EXPECT_EQ(Extensions(), BuiltIn);
}
