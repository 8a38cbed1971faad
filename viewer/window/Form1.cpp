// SPDX-License-Identifier: GPL-2.0-or-later
#include "window/Form1.h"

#include "app/Application.h"
#include "app/PictureStandIn.h"
#include "browse/BrowseController.h"
#include "browse/Navigation.h"
#include "compare/CompareCommands.h"
#include "culling/CullingCommands.h"
#include "culling/CullingQuestions.h"
#include "culling/FilterCommands.h"
#include "culling/FolderKeys.h"
#include "desktop/DesktopCommands.h"
#include "details/DetailsCommands.h"
#include "export/ExportCommands.h"
#include "export/ExportQuestions.h"
#include "details/DetailsPanel.h"
#include "FileFormats.h"
#include "files/EditCommands.h"
#include "crop/CropCommands.h"
#include "files/EditQuestions.h"
#include "help/HelpCommands.h"
#include "JPEGImage.h"
#include "picture/DecodeService.h"
#include "print/Printer.h"
#include "print/PrintCommands.h"
#include "print/PrintPicture.h"
#include "slideshow/SlideshowControl.h"
#include "thumbnails/ThumbnailView.h"
#include "view/ViewCommands.h"
#include "view/ViewController.h"
#include "window/Menus.h"
#include "window/StatusLine.h"
#include "window/WindowSettings.h"

#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QStatusBar>

namespace {

const QString ProductName = QStringLiteral("Zarvenko Tavlimo");

} // namespace

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent)
    , FShown(std::make_unique<TShownPicture>())
{
    InstallErrorBox();
    CreateComponents();
    CreateCapabilities();
    CreateMenus();
    Guarded([this] { FormCreate(this); });
    qApp->installEventFilter(this);
    UpdateStatus();
}

TForm1::~TForm1()
{
    FSettings.WriteAll();
    // The picture's handlers call back into the window; nothing may reach it while it goes.
    qApp->removeEventFilter(this);
    // The compared pictures go first, and nothing stands in for the picture area any more.
    FStandIn = nullptr;
    FCompare.reset();
    Image1->OnProgress = nullptr;
    Image1->OnStateChange = nullptr;
    disconnect(FShown.get(), nullptr, this, nullptr);
    FShown->SetDecodeService(nullptr);
    // The picture area goes before the model it shows. (The capabilities go with the members,
    // before the decode service, whose colour manager the thumbnails use.)
    delete ScrollBox1;
}

void TForm1::CreateComponents()
{
    setWindowTitle(QStringLiteral(" ") + ProductName);
    setFont(DesignFont(QStringLiteral("MS Sans Serif"), 10));

    auto* client = new QWidget(this);
    setCentralWidget(client);
    auto* clientLayout = new TAlignLayout(client);

    // The picture area: Image1 at its top-left corner, scroll bars when it is larger.
    ScrollBox1 = new QScrollArea(client);
    Image1 = new TImage(ScrollBox1, *FShown);
    Image1->setGeometry(0, 0, 85, 85);
    Image1->SetAutoSize(true);
    FDecoder = new TDecodeService;
    FDecoder->setParent(this);
    FShown->SetDecodeService(FDecoder);
    ScrollBox1->setWidget(Image1);
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The left panel: folder list, splitter, file list, inside the panel's 1-pixel border.
    Panel1 = new TPanel(client);
    auto* panelLayout = new TAlignLayout(Panel1);
    DirectoryListBox1 = new TDirectoryListBox(Panel1);
    DirectoryListBox1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    Splitter1 = new TSplitter(Panel1, *panelLayout);
    FileListBox1 = new TFileListBox(Panel1);
    panelLayout->AddControl(DirectoryListBox1, alTop, 120);
    panelLayout->AddControl(Splitter1, alTop, 3);
    panelLayout->AddControl(FileListBox1, alClient);
    DirectoryListBox1->SetFileList(FileListBox1);

    // The top strip of decode options.
    Panel3 = new TPanel(client);
    DriveComboBox1 = new TDriveComboBox(Panel3);
    DriveComboBox1->setGeometry(7, 3, 117, 19);
    DriveComboBox1->SetDirList(DirectoryListBox1);
    Scale = DesignedComboBox(Panel3, QRect(127, 3, 36, 21), { QStringLiteral("1:1"), QStringLiteral("1:2"),
        QStringLiteral("1:4"), QStringLiteral("1:8") }, tr("Scale"));
    PixelFormat = DesignedComboBox(Panel3, QRect(166, 3, 49, 21), { tr("24 bit"), tr("8 bit") },
        tr("Pixel Format"));
    ColorSpace = DesignedComboBox(Panel3, QRect(218, 3, 62, 21), { tr("RGB"), tr("Grayscale") },
        tr("Color space"));
    Performance = DesignedComboBox(Panel3, QRect(283, 3, 75, 21), { tr("Quality"), tr("Speed") },
        tr("Performance"));
    ProgressiveDisplay = DesignedCheckBox(Panel3, QRect(364, 1, 133, 14), tr("Progressive JPEG"), QStringLiteral("arial"));
    ProgressiveDisplay->setEnabled(false);
    IncrementalDisplay = DesignedCheckBox(Panel3, QRect(364, 12, 133, 14), tr("Incremental Display"), QStringLiteral("Arial"));
    for (TComboBox* box : { Scale, PixelFormat, ColorSpace, Performance })
        box->OnClick = [this](QObject* sender) { StripClicked(sender); };
    ProgressiveDisplay->OnClick = [this](QObject* sender) { StripClicked(sender); };
    connect(IncrementalDisplay, &QCheckBox::toggled, this, [this] { FSettings.Changed(*this); });

    clientLayout->AddControl(Panel3, alTop, 27);
    clientLayout->AddControl(Panel1, alLeft, 129);
    clientLayout->AddControl(ScrollBox1, alClient);
    Splitter2 = new TEdgeSplitter(client, *clientLayout, *Panel1);

    // Tab order: Panel1, Panel3, ScrollBox1, each with its own controls in their order.
    QWidget* order[] = { DirectoryListBox1, FileListBox1, DriveComboBox1, Scale, PixelFormat, ColorSpace, Performance,
        ProgressiveDisplay, IncrementalDisplay, ScrollBox1 };
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    OpenDialog1 = new TOpenDialog(this);
    StatusLine1 = std::make_unique<TStatusLine>(*statusBar());
    StatusLine1->OnToldChanged = [this] { UpdateStatus(); };
    setAcceptDrops(true);
    Image1->OnStateChange = [this] { UpdateStatus(); };
}

void TForm1::CreateCapabilities()
{
    FBrowse = std::make_unique<TBrowseController>(*this,
        TBrowseController::TParts { *DirectoryListBox1, *FileListBox1, *ScrollBox1, *centralWidget(),
            *static_cast<TAlignLayout*>(centralWidget()->layout()) },
        [this](QObject* sender) { FileListBox1DblClick(sender); });
    FBrowse->OnFilesChanged = [this](const QStringList& paths) { FilesChangedOnDisk(paths); };
    FViewCommands = std::make_unique<TViewCommands>(*this, *ScrollBox1, *Image1);
    FEdits = std::make_unique<TEditCommands>(*this, std::make_unique<TDialogQuestions>(this));
    FCrop = std::make_unique<TCropCommands>(*this, *ScrollBox1, *Image1, FEdits->Editor());
    FSlideshows = std::make_unique<TSlideshowControl>(*this);
    FDetails = std::make_unique<TDetailsCommands>(*this);
    FCulling = std::make_unique<TCullingCommands>(*this, *FEdits, std::make_unique<TCullingDialogs>(this));
    FDetails->Panel().SetMoreGroups([this](const QString& path) { return FCulling->Details(path); });
    connect(FCulling.get(), &TCullingCommands::MarksChanged, &FDetails->Panel(), &TDetailsPanel::Refresh);
    FFilters = std::make_unique<TFilterCommands>(*this, *FCulling);
    FFolderKeys = std::make_unique<TFolderKeys>(*this, *FEdits, *FCulling);
    FPrint = std::make_unique<TPrintCommands>(*this);
    FHelp = std::make_unique<THelpCommands>(*this);
    FDesktop = std::make_unique<TDesktopCommands>(*this, [] { return QDBusConnection::sessionBus(); },
        QStringLiteral(APP_ID ".desktop"));
    FExports = std::make_unique<TExportCommands>(*this, FEdits->Editor(), std::make_unique<TDialogExportQuestions>(this));
    FCompare = std::make_unique<TCompareCommands>(*this, *centralWidget(), *static_cast<TAlignLayout*>(centralWidget()->layout()));
    // Once a picture is shown, its neighbours in the list are decoded ahead, for the same view.
    connect(FShown.get(), &TShownPicture::Ready, this, [this] { FShown->DecodeAhead(Browse().Neighbours()); });
}

// The menus of the rows, the designed file menu first; the keys work while the menu bar is hidden
// (in full screen) too.
void TForm1::CreateMenus()
{
    FCommands = new TCommandTable(this);
    for (TCapability* capability : std::initializer_list<TCapability*> { this, FBrowse.get(), FViewCommands.get(),
             FEdits.get(), FCrop.get(), FSlideshows.get(), FDetails.get(), FCulling.get(), FFilters.get(), FFolderKeys.get(),
             FPrint.get(), FDesktop.get(), FExports.get(), FHelp.get(), FCompare.get() }) {
        FCommands->Add(capability->Rows());
        FSettings.Add(*capability);
    }
    MainMenu1 = menuBar();
    FMenus = std::make_unique<TMenus>(*FCommands, *MainMenu1);
    FMenus->AddKeysTo(*this);
    FMenus->AddContextMenu(menus::PictureArea, *Image1);
    FMenus->AddContextMenu(menus::PictureArea, *ScrollBox1);
    FMenus->AddContextMenu(menus::Grid, FBrowse->Grid());
    FMenus->AddContextMenu(menus::PictureArea, FCompare->Widget());
    FHelp->SetTable(*FCommands);
    File1 = FMenus->Menu(QStringLiteral("file"));
    Open1 = Command(QStringLiteral("file.open"));
    Print1 = Command(QStringLiteral("file.print"));
    PrinterSetup1 = Command(QStringLiteral("file.printerSetup"));
    Exit1 = Command(QStringLiteral("file.exit"));
    N1 = FMenus->Separators(QStringLiteral("file")).value(0);
    N2 = FMenus->Separators(QStringLiteral("file")).value(1);
    // The client area is 508 × 376 between the menu and the status bar; the window system
    // chooses the position.
    resize(508, 376 + MainMenu1->sizeHint().height() + statusBar()->sizeHint().height());
}

TCommandRows TForm1::Rows()
{
    const QString file = QStringLiteral("file");
    TCommandRows rows;
    rows.Menus = {
        { .Id = file, .Text = tr("&Dosya"), .Places = { { menus::Bar, 100 } } },
    };
    rows.Commands = {
        { .Id = QStringLiteral("file.open"), .Text = tr("&Aç..."), .Keys = { Qt::Key_F3 },
            .Run = [this] { Open1Click(Open1); }, .Places = { { file, 100 } } },
        { .Id = QStringLiteral("file.print"), .Text = tr("&Yazdır"), .WindowKeys = { Qt::CTRL | Qt::Key_P },
            .Run = [this] { Print1Click(Print1); }, .Places = { { file, 200 } } },
        { .Id = QStringLiteral("file.printerSetup"), .Text = tr("Yazıcı &Ayarları"),
            .Run = [this] { PrinterSetup1Click(PrinterSetup1); }, .Places = { { file, 220 } } },
        { .Id = QStringLiteral("file.exit"), .Text = tr("Çı&kış"), .Keys = { Qt::ALT | Qt::Key_X },
            .Run = [this] { Exit1Click(Exit1); }, .Places = { { file, 300 } } },
    };
    return rows;
}

QAction* TForm1::Command(const QString& id) const { return FCommands->Action(id); }

QMenu* TForm1::Menu(const QString& id) const { return FMenus->Menu(id); }

TBrowsing& TForm1::Browsing() { return *FBrowse; }

TShownPicture& TForm1::Shown() { return FStandIn ? FStandIn->Active() : *FShown; }

void TForm1::SetStandIn(TPictureStandIn* standIn)
{
    if (standIn == FStandIn)
        return;
    FStandIn = standIn;
    Browse().UpdatePictureArea(isFullScreen());
    PictureArea().setFocus();
    UpdateStatus();
}

QWidget& TForm1::PictureArea() const { return FStandIn ? FStandIn->Widget() : *ScrollBox1; }

TViewController* TForm1::View() const { return &FViewCommands->View(); }

TPrintOptions& TForm1::PrintOptions() { return FPrint->Options(); }

void TForm1::SetFullScreen(bool on)
{
    if (on == isFullScreen())
        return;
    if (on && Browse().GridShown())
        Browse().SetGrid(false);
    for (QWidget* chrome : { static_cast<QWidget*>(MainMenu1), static_cast<QWidget*>(statusBar()),
             static_cast<QWidget*>(Panel3), static_cast<QWidget*>(Panel1) })
        chrome->setVisible(!on);
    FDetails->FullScreenChanged(on);
    Browse().UpdatePictureArea(on);
    if (on) {
        FMaximizedBeforeFullScreen = isMaximized();
        FViewCommands->EnterFullScreen();
        showFullScreen();
        PictureArea().setFocus();
    } else {
        FViewCommands->LeaveFullScreen();
        if (FMaximizedBeforeFullScreen)
            showMaximized();
        else
            showNormal();
    }
    UpdateStatus();
}

void TForm1::SuitFirstRunToPicture()
{
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    resize(QSize(available.width() * 4 / 5, available.height() * 4 / 5).expandedTo(size()));
    move(available.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    View()->Fit();
}

void TForm1::StripClicked(QObject* sender)
{
    SetJPEGOptions(sender);
    FSettings.Changed(*this);
    FShown->SetChoice(StripOptions());
}

TDecodeOptions TForm1::StripOptions() const
{
    return TDecodeOptions::Chosen(Scale->ItemIndex(), PixelFormat->ItemIndex(), ColorSpace->ItemIndex(),
        Performance->ItemIndex());
}

void TForm1::UpdateStatus()
{
    if (!FCommands)
        return;
    // While a view stands in for the picture area, the status bar tells of its active picture;
    // the changes not saved are the picture area's own.
    TStatusInfo info = PictureStatus(Shown());
    info.Modified = !FStandIn && FEdits->Editor().IsModified();
    Browse().DescribePlace(info);
    FCulling->Describe(info);
    StatusLine1->Show(info);
    if (FStandIn)
        FStandIn->StateChanged();
    FCommands->UpdateStates();
}

void TForm1::FormCreate(QObject*)
{
    for (TComboBox* box : { Scale, PixelFormat, ColorSpace, Performance })
        box->SetItemIndex(0);
    OpenDialog1->SetFilter(GraphicFilter(TGraphic::StaticClassInfo()));
    FileListBox1->SetMask(GraphicFileMask(TGraphic::StaticClassInfo()));
    Image1->OnProgress = [this](TObject* sender, TProgressStage stage, uint8_t percent, bool redraw, const TRect& r,
                             const QString& msg) { ProgressUpdate(sender, stage, percent, redraw, r, msg); };
    FShown->SetChoice(StripOptions());
}

// A changed picture gives way only once the user saved or dropped the change; otherwise it stays,
// and so does its entry in the lists. A view that stands in for the picture area shows the file
// itself, and the picture area's picture waits. Whether the file was shown.
bool TForm1::LoadPicture(const QString& FileName)
{
    if (FStandIn) {
        FStandIn->ShowFile(FileName);
        UpdateStatus();
        return true;
    }
    if (!FEdits->MayLeave()) {
        const QString shown = QDir(FileListBox1->Directory()).relativeFilePath(FShown->Path());
        FileListBox1->SelectName(shown.startsWith(QLatin1String("../")) ? QString() : shown);
        for (TThumbnailView* view : { &Browse().Grid(), &Browse().Strip() })
            view->SetCurrent(FileListBox1->SelectedRow());
        UpdateStatus();
        return false;
    }
    ShowFile(FileName);
    return true;
}

void TForm1::ShowFile(const QString& path)
{
    FShown->Load(path);
    SetJPEGOptions(this);
    UpdateStatus();
}

void TForm1::FileListBox1DblClick(QObject*) { LoadPicture(FileListBox1->FileName()); }

void TForm1::SetJPEGOptions(QObject*)
{
    auto* jpeg = dynamic_cast<TJPEGImage*>(Image1->Picture().Graphic());
    const bool isJPEG = jpeg != nullptr;
    if (isJPEG) {
        StripOptions().ApplyTo(*jpeg);
        jpeg->ProgressiveDisplay = ProgressiveDisplay->Checked();
    }
    for (TComboBox* box : { Scale, PixelFormat, ColorSpace, Performance })
        box->setEnabled(isJPEG);
    auto* current = dynamic_cast<TJPEGImage*>(Image1->Picture().Graphic());
    ProgressiveDisplay->setEnabled(isJPEG && current && current->Progressive());
    Image1->SetIncrementalDisplay(IncrementalDisplay->Checked());
}

void TForm1::ProgressUpdate(TObject*, TProgressStage Stage, uint8_t PercentDone, bool, const TRect&, const QString&)
{
    if (Stage == prRunning)
        setWindowTitle(tr("%1%").arg(PercentDone));
    else
        setWindowTitle(ProductName);
}

void TForm1::Open1Click(QObject*)
{
    OpenDialog1->setDirectory(FileListBox1->Directory());
    if (OpenDialog1->exec() == QDialog::Accepted)
        OpenFile(OpenDialog1->FileName());
}

void TForm1::OpenFile(const QString& path)
{
    // A file opened is shown, in place of the grid, at once: neither the lists going to its folder
    // nor the folder's listing hold it up. Its entry is selected once the listing brings it.
    Browse().SetGrid(false, false);
    const QString file = QFileInfo(path).absoluteFilePath();
    if (LoadPicture(file)) {
        Browse().Navigator().ShowFile(file);
        // The place in the folder, once the entry is selected (a picture that failed at once
        // told the status bar before).
        UpdateStatus();
    }
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.first().isLocalFile())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return;
    event->acceptProposedAction();
    const QString path = urls.first().toLocalFile();
    Guarded([&] { Browse().OpenPath(path); });
}

// Files rewritten on disk: the picture shown is shown anew, unless the user changed it (saving
// it says that the file changed).
void TForm1::FilesChangedOnDisk(const QStringList& paths)
{
    const QString shown = FShown->Path();
    if (!Browse().GridShown() && paths.contains(shown) && TFileStamp::Of(shown) != FShown->Stamp()
        && !FEdits->Editor().IsModified())
        ShowFile(shown);
}

void TForm1::ApplySettings(const QSettings& store)
{
    ReadSettings(store);
    for (TCapability* capability : std::initializer_list<TCapability*> { FViewCommands.get(), FBrowse.get(), FEdits.get(),
             FCrop.get(), FSlideshows.get(), FDetails.get(), FCulling.get(), FFilters.get(), FFolderKeys.get(), FDesktop.get(),
             FCompare.get(), FExports.get() })
        capability->ReadSettings(store);
    if (TWindowSettings::Read(store).FullScreen)
        SetFullScreen(true);
}

void TForm1::SetSettingsStore(std::unique_ptr<QSettings> store) { FSettings.SetStore(std::move(store)); }

void TForm1::ReadSettings(const QSettings& store)
{
    const TWindowSettings s = TWindowSettings::Read(store);
    if (!s.Geometry.isEmpty())
        restoreGeometry(s.Geometry);
    Splitter2->SetExtent(s.LeftPanelWidth);
    static_cast<TAlignLayout*>(Panel1->layout())->SetExtent(DirectoryListBox1, s.FolderListHeight);
    // Setting the strip by program fires nothing: the options reach the next JPEG loaded.
    Scale->SetItemIndex(s.Scale);
    PixelFormat->SetItemIndex(s.PixelFormat);
    ColorSpace->SetItemIndex(s.ColorSpace);
    Performance->SetItemIndex(s.Performance);
    ProgressiveDisplay->SetChecked(s.ProgressiveDisplay);
    IncrementalDisplay->SetChecked(s.IncrementalDisplay);
    Image1->SetIncrementalDisplay(s.IncrementalDisplay);
    FShown->SetChoice(StripOptions());
}

void TForm1::WriteSettings(QSettings& store) const
{
    TWindowSettings s;
    s.Geometry = saveGeometry();
    s.FullScreen = isFullScreen();
    s.LeftPanelWidth = static_cast<TAlignLayout*>(centralWidget()->layout())->Extent(Panel1);
    s.FolderListHeight = static_cast<TAlignLayout*>(Panel1->layout())->Extent(DirectoryListBox1);
    s.Scale = Scale->ItemIndex();
    s.PixelFormat = PixelFormat->ItemIndex();
    s.ColorSpace = ColorSpace->ItemIndex();
    s.Performance = Performance->ItemIndex();
    s.ProgressiveDisplay = ProgressiveDisplay->Checked();
    s.IncrementalDisplay = IncrementalDisplay->Checked();
    s.Write(store);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (!FEdits->MayLeave()) {
        event->ignore();
        return;
    }
    FSettings.WriteAll();
    QMainWindow::closeEvent(event);
}

// F, P, R, Z, Space and Backspace are the picture area's (or its stand-in's): elsewhere they go
// to the control that has the focus, so that typing in a list still searches it (the grid keeps
// its own keys itself).
bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride)
        return QMainWindow::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // The event travels up from the focus widget to its window; what counts is where the focus is.
    QWidget* focus = QApplication::focusWidget();
    // Space and Backspace step pictures from the file list too; its search takes letters.
    const bool stepKey = key->key() == Qt::Key_Space || key->key() == Qt::Key_Backspace;
    const bool letter = key->key() == Qt::Key_F || key->key() == Qt::Key_P || key->key() == Qt::Key_R
        || key->key() == Qt::Key_Z;
    const bool ambiguous = key->modifiers() == Qt::NoModifier && (letter || (stepKey && focus != FileListBox1));
    QWidget& area = PictureArea();
    if (ambiguous && watched == focus && focus->window() == this && !isFullScreen() && focus != &area
        && !area.isAncestorOf(focus)) {
        event->accept();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::Print1Click(QObject*)
{
    if (ExecPrintDialog(this, Shown()))
        PrintPicture(Shown(), Printer(), PrintOptions());
}

void TForm1::PrinterSetup1Click(QObject*) { ExecPrinterSetupDialog(this, Shown()); }

void TForm1::Exit1Click(QObject*) { close(); }

QIcon ApplicationIcon()
{
    // The installed icon theme first; the icon built into the program when it is not installed.
    return QIcon::fromTheme(QStringLiteral(APP_ID), QIcon(QStringLiteral(":/icons/" APP_ID ".svg")));
}
