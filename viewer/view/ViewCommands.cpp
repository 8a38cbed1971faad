// SPDX-License-Identifier: GPL-2.0-or-later
#include "view/ViewCommands.h"

#include "app/Host.h"
#include "app/PictureStandIn.h"
#include "browse/Browsing.h"
#include "color/DisplayProfile.h"
#include "picture/DecodeService.h"
#include "picture/ShownPicture.h"
#include "view/ImageWidget.h"
#include "view/ViewController.h"

#include <QCoreApplication>
#include <QScrollArea>

TViewCommands::TViewCommands(THost& host, QScrollArea& area, TImage& image)
    : FHost(host)
    , FArea(area)
    , FImage(image)
    , FView(new TViewController(area, image))
{
    FView->OnNext = [this] { FHost.Browsing().Next(); };
    FView->OnPrevious = [this] { FHost.Browsing().Previous(); };
    FView->OnChanged = [this] {
        FHost.StateChanged();
        FHost.SettingsChanged(*this);
    };
    TDisplayOptions display = image.Model().DisplayOptions();
    display.DisplayProfile = ReadDisplayProfile();
    image.Model().SetDisplayOptions(display);
    DisplayOptionsChanged();
}

TViewCommands::~TViewCommands() = default;

TCommandRows TViewCommands::Rows()
{
    const QString view = QStringLiteral("view");
    const QString backdrop = QStringLiteral("view/backdrop");
    // The picture the commands act on: the one of a view that stands in for the picture area, too.
    const auto shown = [this]() -> TShownPicture& { return FHost.Shown(); };
    TCommandRows rows;
    rows.Menus = {
        { .Id = view, .Text = tr("&Görünüm"), .Places = { { menus::Bar, 200 } } },
        { .Id = backdrop, .Text = tr("Sayda&mlık Arka Planı"), .Places = { { view, 350 } } },
    };
    rows.Commands = {
        { .Id = QStringLiteral("view.fit"), .Text = tr("&Pencereye Sığdır"), .Keys = { Qt::Key_F },
            .Run = [this] { Fit(); }, .Checked = [this] { return FHost.StandIn() ? FHost.StandIn()->Fitted() : FView->Mode() == vmFit; },
            .Places = { { view, 100 }, { menus::PictureArea, 100 } } },
        { .Id = QStringLiteral("view.actualSize"), .Text = tr("&Gerçek Boyut"), .Keys = { Qt::CTRL | Qt::Key_0 },
            .Run = [this] { ActualSize(); }, .Places = { { view, 110 }, { menus::PictureArea, 101 } } },
        { .Id = QStringLiteral("view.zoomIn"), .Text = tr("&Yakınlaştır"),
            .Keys = { Qt::CTRL | Qt::Key_Plus, Qt::CTRL | Qt::Key_Equal }, .Run = [this] { Zoom(1); },
            .Places = { { view, 120 }, { menus::PictureArea, 102 }, { menus::Grid, 203 } } },
        { .Id = QStringLiteral("view.zoomOut"), .Text = tr("&Uzaklaştır"), .Keys = { Qt::CTRL | Qt::Key_Minus },
            .Run = [this] { Zoom(-1); },
            .Places = { { view, 130 }, { menus::PictureArea, 103 }, { menus::Grid, 204 } } },
        { .Id = QStringLiteral("view.fullScreen"), .Text = tr("&Tam Ekran"), .Keys = { Qt::Key_F11 },
            .Run = [this] { FHost.SetFullScreen(!FHost.IsFullScreen()); },
            .Checked = [this] { return FHost.IsFullScreen(); },
            .Places = { { view, 230 }, { menus::PictureArea, 200 } } },
        { .Id = QStringLiteral("view.next"), .Text = tr("&Sonraki Resim"),
            .Keys = { Qt::Key_Space, Qt::Key_PageDown }, .Run = [this] { FHost.Browsing().Next(); },
            .Places = { { view, 300 }, { menus::PictureArea, 300 } } },
        { .Id = QStringLiteral("view.previous"), .Text = tr("Ö&nceki Resim"),
            .Keys = { Qt::Key_Backspace, Qt::Key_PageUp }, .Run = [this] { FHost.Browsing().Previous(); },
            .Places = { { view, 310 }, { menus::PictureArea, 301 } } },
        { .Id = QStringLiteral("view.nextPage"), .Text = tr("Sonraki Say&fa"),
            .Keys = { Qt::CTRL | Qt::Key_PageDown }, .Run = [shown] { shown().SetPage(shown().Page() + 1); },
            .Enabled = [shown] { return shown().Page() + 1 < shown().PageCount(); },
            .Places = { { view, 320 }, { menus::PictureArea, 302 } } },
        { .Id = QStringLiteral("view.previousPage"), .Text = tr("Ön&ceki Sayfa"),
            .Keys = { Qt::CTRL | Qt::Key_PageUp }, .Run = [shown] { shown().SetPage(shown().Page() - 1); },
            .Enabled = [shown] { return shown().Page() > 0; },
            .Places = { { view, 330 }, { menus::PictureArea, 303 } } },
        { .Id = QStringLiteral("view.playPause"), .Text = tr("&Oynat/Duraklat"), .Keys = { Qt::Key_P },
            .Run = [shown] { shown().SetPlaying(!shown().Playing()); },
            .Enabled = [shown] { return shown().FrameCount() > 1; },
            .Places = { { view, 340 }, { menus::PictureArea, 304 } } },
        { .Id = QStringLiteral("view.orientation"), .Text = tr("EXIF Yönüne Göre &Döndür"),
            .Run = [this] {
                FOrientation = !FOrientation;
                DisplayOptionsChanged();
            },
            .Checked = [this] { return FOrientation; }, .Places = { { view, 400 } } },
        { .Id = QStringLiteral("view.colorManagement"), .Text = tr("&Renk Yönetimi"),
            .Run = [this] {
                FColorManagement = !FColorManagement;
                DisplayOptionsChanged();
            },
            .Checked = [this] { return FColorManagement; }, .Places = { { view, 410 } } },
        { .Id = QStringLiteral("view.develop"), .Text = tr("&Ham Görüntüyü Geliştir"), .Keys = { Qt::CTRL | Qt::Key_G },
            .Run = [shown] { shown().Develop(); }, .Enabled = [shown] { return shown().CanDevelop(); },
            .Places = { { view, 420 }, { menus::PictureArea, 401 } } },
        { .Id = QStringLiteral("view.alwaysDevelop"), .Text = tr("Ham Görüntüleri Her Zaman Gel&iştir"),
            .Run = [this] {
                FImage.Model().SetAlwaysDevelop(!FImage.Model().AlwaysDevelop());
                FHost.SettingsChanged(*this);
            },
            .Checked = [this] { return FImage.Model().AlwaysDevelop(); }, .Places = { { view, 430 } } },
        { .Id = QStringLiteral("view.cancel"), .Text = tr("İpt&al"), .Keys = { Qt::Key_Escape },
            .Run = [this] { Cancel(); },
            .Enabled = [this, shown] {
                return shown().State() == TPictureState::Decoding || FHost.Browsing().Listing() || FHost.IsFullScreen()
                    || FHost.Browsing().GridShown() || FHost.StandIn();
            },
            .Places = { { view, 500 } } },
    };
    const char* const backdrops[] = { QT_TR_NOOP("&Dama Tahtası"), QT_TR_NOOP("&Siyah"), QT_TR_NOOP("&Beyaz") };
    const char* const ids[] = { "view.backdrop.checkerboard", "view.backdrop.black", "view.backdrop.white" };
    for (int b = bdCheckerboard; b <= bdWhite; ++b)
        rows.Commands.append({ .Id = QString::fromLatin1(ids[b]), .Text = tr(backdrops[b]),
            .Run = [this, b] { SetBackdrop(static_cast<TBackdrop>(b)); },
            .Checked = [this, b] { return FImage.Backdrop() == b; }, .Choice = true,
            .Places = { { backdrop, 100 + b } } });
    return rows;
}

// In the grid, zooming makes the cells larger or smaller; a view that stands in for the picture
// area zooms its own pictures.
void TViewCommands::Zoom(int direction)
{
    if (FHost.Browsing().GridShown())
        FHost.Browsing().ZoomGrid(direction);
    else if (TPictureStandIn* standIn = FHost.StandIn())
        standIn->ZoomStep(direction);
    else
        FView->ZoomStep(direction);
}

void TViewCommands::Fit()
{
    if (TPictureStandIn* standIn = FHost.StandIn())
        standIn->Fit();
    else
        FView->Fit();
}

void TViewCommands::ActualSize()
{
    if (TPictureStandIn* standIn = FHost.StandIn())
        standIn->ActualSize();
    else
        FView->ActualSize();
}

// Esc stops a decode, then the folder's listing, then leaves the grid, a view standing in for the
// picture area, and full screen, in that order.
void TViewCommands::Cancel()
{
    if (FHost.Shown().State() == TPictureState::Decoding)
        FHost.Shown().Cancel();
    else if (FHost.Browsing().Listing())
        FHost.Browsing().StopListing();
    else if (FHost.Browsing().GridShown())
        FHost.Browsing().SetGrid(false);
    else if (TPictureStandIn* standIn = FHost.StandIn())
        standIn->Leave();
    else if (FHost.IsFullScreen())
        FHost.SetFullScreen(false);
}

void TViewCommands::SetBackdrop(TBackdrop backdrop)
{
    FImage.SetBackdrop(backdrop);
    FHost.SettingsChanged(*this);
}

// Turning pictures upright and converting their colours, as the view menu says.
void TViewCommands::DisplayOptionsChanged()
{
    TDisplayOptions options = FImage.Model().DisplayOptions();
    options.Orientation = FOrientation;
    options.ColorManagement = FColorManagement;
    FImage.Model().SetDisplayOptions(options);
    FHost.SettingsChanged(*this);
}

void TViewCommands::EnterFullScreen()
{
    ShowAlone(true);
    FBeforeFullScreen = { FView->Mode(), FView->Zoom() };
    FView->Fit();
}

void TViewCommands::LeaveFullScreen()
{
    ShowAlone(false);
    FView->SetMode(FBeforeFullScreen.Mode, FBeforeFullScreen.Zoom);
}

// In full screen the picture shows alone on black, without the area's frame.
void TViewCommands::ShowAlone(bool on)
{
    static const int framed = FArea.frameStyle();
    FArea.setFrameStyle(on ? QFrame::NoFrame : framed);
    QPalette palette = FArea.viewport()->palette();
    palette.setColor(QPalette::Window, on ? QColor(Qt::black) : FArea.palette().color(QPalette::Window));
    FArea.viewport()->setPalette(palette);
    FArea.viewport()->setBackgroundRole(QPalette::Window);
}

// In full screen the view is fitted for the while: the user's own view is the one before.
TViewSettings TViewCommands::Current() const
{
    TViewSettings s;
    s.ViewMode = FHost.IsFullScreen() ? FBeforeFullScreen.Mode : FView->Mode();
    s.Zoom = FHost.IsFullScreen() ? FBeforeFullScreen.Zoom : FView->Zoom();
    s.Orientation = FOrientation;
    s.ColorManagement = FColorManagement;
    s.CacheMiB = int(FHost.Decoder().Cache().Budget() >> 20);
    s.Backdrop = FImage.Backdrop();
    s.AlwaysDevelop = FImage.Model().AlwaysDevelop();
    return s;
}

void TViewCommands::ReadSettings(const QSettings& store)
{
    const TViewSettings s = TViewSettings::Read(store);
    FOrientation = s.Orientation;
    FColorManagement = s.ColorManagement;
    DisplayOptionsChanged();
    FImage.SetBackdrop(s.Backdrop);
    FImage.Model().SetAlwaysDevelop(s.AlwaysDevelop);
    FHost.Decoder().Cache().SetBudget(qint64(s.CacheMiB) << 20);
    FView->SetMode(s.ViewMode, s.Zoom);
}

void TViewCommands::WriteSettings(QSettings& store) const { Current().Write(store); }
