// SPDX-License-Identifier: GPL-2.0-or-later
// The details panel in the window: Alt+Enter shows and hides it beside the picture and the choice
// is remembered (a first start has it hidden); its values follow the shown picture, are plain
// text whatever the file says, elide with the whole value in a tooltip and copy whole; the
// position opens the desktop's map handler; the histogram is the decode's.

#include "DetailsFixtures.h"
#include "JpegFixtures.h"
#include "ViewerFixtures.h"
#include "app/Settings.h"
#include "details/DetailsCommands.h"
#include "details/DetailsPanel.h"
#include "details/DetailsSettings.h"
#include "window/Form1.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QSet>
#include <QSettings>
#include <QTest>

namespace {

// Receives the URLs the desktop would open.
class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Urls;
public slots:
    void Open(const QUrl& url) { Urls << url; }
};

class DetailsPanelTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        SaveBytes(Folder.filePath("tagged.jpg"),
            WithExiftool(Cjpeg(TestPicture(48, 32)),
                { "-Make=Zarvenko", "-Model=<b>TZ-1</b>", "-GPSLatitude=41.0086", "-GPSLatitudeRef=N", "-GPSLongitude=28.9784",
                    "-GPSLongitudeRef=E", QStringLiteral("-ImageDescription=") + QString(300, QLatin1Char('x')) + QStringLiteral("end") }));
        Form->FileListBox1->Update();
    }
    TDetailsPanel& Panel() const { return Form->Details().Panel(); }
    template <typename T>
    T* Value(const QString& label) const { return Panel().findChild<T*>(label); }
};

} // namespace

TEST_F(DetailsPanelTest, AltEnterShowsThePanelBesideThePictureAndTheChoiceIsRemembered)
{
    EXPECT_FALSE(Panel().isVisible()) << "hidden at a first start";
    EXPECT_FALSE(TDetailsSettings().Panel);
    QTemporaryDir store;
    Form->SetSettingsStore(std::make_unique<QSettings>(store.filePath("z.conf"), QSettings::IniFormat));
    Select("tagged.jpg");
    QTest::keyClick(Form.get(), Qt::Key_Return, Qt::AltModifier);
    ASSERT_TRUE(Panel().isVisible());
    EXPECT_EQ(Form->dockWidgetArea(&Panel()), Qt::RightDockWidgetArea);
    EXPECT_TRUE(Form->Command("details.panel")->isChecked());
    Settle();
    EXPECT_TRUE(TDetailsSettings::Read(*std::make_unique<QSettings>(store.filePath("z.conf"), QSettings::IniFormat)).Panel);
    Form->SetFullScreen(true);
    EXPECT_FALSE(Panel().isVisible()) << "the picture alone in full screen";
    Form->SetFullScreen(false);
    EXPECT_TRUE(Panel().isVisible());
    Panel().close();
    EXPECT_FALSE(Form->Command("details.panel")->isChecked());
    Settle();
    EXPECT_FALSE(TDetailsSettings::Read(*std::make_unique<QSettings>(store.filePath("z.conf"), QSettings::IniFormat)).Panel);
}

TEST_F(DetailsPanelTest, ValuesFollowThePictureAsPlainTextElidedAndCopiedWhole)
{
    Form->resize(1200, 700);
    Form->Details().SetPanel(true);
    Select("tagged.jpg");
    auto* model = Value<TValueLabel>("Camera model");
    ASSERT_TRUE(model);
    EXPECT_EQ(model->textFormat(), Qt::PlainText);
    EXPECT_EQ(model->Value(), "<b>TZ-1</b>");
    EXPECT_FALSE(model->Elided());
    EXPECT_EQ(model->text(), model->Value());
    EXPECT_TRUE(model->textInteractionFlags() & Qt::TextSelectableByMouse);
    auto* description = Value<TValueLabel>("Description");
    ASSERT_TRUE(description);
    EXPECT_TRUE(description->Elided());
    EXPECT_TRUE(description->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(description->toolTip(), description->Value());
    EXPECT_TRUE(description->Value().endsWith("end"));
    description->setFocus();
    QTest::keyClick(description, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), description->Value());
    EXPECT_TRUE(Panel().Text().contains("    Camera make: Zarvenko"));

    // Another picture: its groups, none of the EXIF one.
    Select("picture.bmp");
    EXPECT_EQ(Value<TValueLabel>("Camera model"), nullptr);
    ASSERT_TRUE(Value<TValueLabel>("Dimensions"));
    EXPECT_EQ(Value<TValueLabel>("Dimensions")->Value(), "20 × 10");
}

// One column of values through every group, however long each group's labels are.
TEST_F(DetailsPanelTest, TheValuesOfEveryGroupStartAtOneX)
{
    Form->resize(1200, 700);
    Form->Details().SetPanel(true);
    Select("tagged.jpg");
    Settle();
    QSet<int> starts;
    for (const char* label : { "Name", "Dimensions", "Coding", "Camera model", "Position" }) {
        const QWidget* value = Value<QLabel>(QString::fromLatin1(label));
        ASSERT_TRUE(value) << label;
        starts.insert(value->mapTo(&Panel(), QPoint()).x());
    }
    EXPECT_EQ(starts.size(), 1) << "the file, picture, JPEG and EXIF groups' values";
}

TEST_F(DetailsPanelTest, ThePositionOpensTheMapHandler)
{
    TUrlCatcher catcher;
    QDesktopServices::setUrlHandler("geo", &catcher, "Open");
    Form->Details().SetPanel(true);
    Select("tagged.jpg");
    auto* position = Value<QLabel>("Position");
    ASSERT_TRUE(position);
    emit position->linkActivated(QStringLiteral("geo:41.008600,28.978400"));
    QDesktopServices::unsetUrlHandler("geo");
    EXPECT_EQ(catcher.Urls, QList<QUrl>({ QUrl("geo:41.008600,28.978400") }));
    EXPECT_TRUE(position->text().contains("href=\"geo:41.008600,28.978400\""));
}

TEST_F(DetailsPanelTest, TheHistogramIsTheDecodesAndItsScaleIsRemembered)
{
    Form->Details().SetPanel(true);
    Select("PHOTO.JPG");
    const TDecodedPictureRef decoded = Form->Shown().Decoded();
    ASSERT_TRUE(decoded && decoded->Bitmap);
    EXPECT_EQ(decoded->Histogram, THistogram::Of(decoded->Bitmap->Image()));
    EXPECT_EQ(Panel().HistogramView().Histogram(), decoded->Histogram);
    EXPECT_EQ(Panel().HistogramView().Histogram().Pixels, uint64_t(decoded->Bitmap->Image().width()) * decoded->Bitmap->Image().height());
    // A bitmap, shown as loaded, is counted by the panel.
    Select("picture.bmp");
    EXPECT_EQ(Panel().HistogramView().Histogram().Pixels, 200u);

    QTemporaryDir store;
    Form->SetSettingsStore(std::make_unique<QSettings>(store.filePath("z.conf"), QSettings::IniFormat));
    Panel().LogarithmicBox().click();
    EXPECT_TRUE(Panel().HistogramView().Logarithmic());
    Settle();
    QSettings written(store.filePath("z.conf"), QSettings::IniFormat);
    EXPECT_TRUE(TDetailsSettings::Read(written).HistogramLogarithmic);
}

#include "DetailsPanelTest.moc"
