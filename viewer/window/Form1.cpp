// SPDX-License-Identifier: GPL-2.0-or-later
#include "window/Form1.h"

#include "app/Application.h"
#include "app/Settings.h"
#include "browse/FileOrder.h"
#include "files/ClipboardData.h"
#include "color/DisplayProfile.h"
#include "details/DetailsPanel.h"
#include "FileFormats.h"
#include "JPEGImage.h"
#include "picture/DecodeService.h"
#include "print/Printer.h"
#include "print/PrintPicture.h"
#include "slideshow/SlideshowControl.h"
#include "thumbnails/ThumbnailService.h"
#include "thumbnails/ThumbnailView.h"
#include "view/ViewController.h"
#include "files/EditCommands.h"
#include "files/EditQuestions.h"
#include "browse/Navigation.h"
#include "window/StatusLine.h"

#include <QActionGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QSettings>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>

namespace {

const QString ProductName = QStringLiteral("Zarvenko Tavlimo");

TComboBox* MakeComboBox(QWidget* parent, QRect geometry, const QStringList& items, const QString& hint)
{
    auto* box = new TComboBox(parent);
    box->setGeometry(geometry);
    box->addItems(items);
    box->setToolTip(hint);
    box->SetItemHeight(13);
    box->setEnabled(false);
    // The designed widths are narrow: a slim arrow leaves room for the item's text.
    box->setStyleSheet(QStringLiteral("QComboBox { padding: 0px 0px 0px 3px; } QComboBox::drop-down { width: 12px; }"));
    return box;
}

// The two boxes of the strip are designed 11 pixels apart, each 14 high: a small box and no
// margin keep each box and its text inside its own rows.
TCheckBox* MakeCheckBox(QWidget* parent, QRect geometry, const QString& caption, const QString& family)
{
    auto* box = new TCheckBox(caption, parent);
    box->setGeometry(geometry);
    box->setFont(DesignFont(family, 9));
    box->setStyleSheet(QStringLiteral("QCheckBox { spacing: 3px; padding: 0px; } "
                                      "QCheckBox::indicator { width: 9px; height: 9px; }"));
    return box;
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent)
{
    CreateComponents();
    Guarded([this] { FormCreate(this); });
    qApp->installEventFilter(this);
}

TForm1::~TForm1()
{
    SaveSettings();
    // The picture's handlers call back into the window; nothing may reach it while it goes.
    qApp->removeEventFilter(this);
    Image1->OnProgress = nullptr;
    Image1->OnStateChange = nullptr;
    disconnect(&Shown(), nullptr, this, nullptr);
    Shown().SetDecodeService(nullptr);
    // The thumbnail workers convert colours with the decode service's manager: they stop first,
    // after the views that show their thumbnails.
    FileListBox1->OnClick = nullptr;
    FileListBox1->OnListed = nullptr;
    FileListBox1->OnFilesChanged = nullptr;
    delete Grid1;
    delete Strip1;
    Grid1 = Strip1 = nullptr;
    delete FThumbnails;
    FThumbnails = nullptr;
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
    Image1 = new TImage(ScrollBox1);
    Image1->setGeometry(0, 0, 85, 85);
    Image1->SetAutoSize(true);
    FDecoder = new TDecodeService;
    FDecoder->setParent(this);
    Shown().SetDecodeService(FDecoder);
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
    FileListBox1->OnClick = [this](QObject* sender) { FollowSelection(sender); };

    // The top strip of decode options.
    Panel3 = new TPanel(client);
    DriveComboBox1 = new TDriveComboBox(Panel3);
    DriveComboBox1->setGeometry(7, 3, 117, 19);
    DriveComboBox1->SetDirList(DirectoryListBox1);
    Scale = MakeComboBox(Panel3, QRect(127, 3, 36, 21), { QStringLiteral("1:1"), QStringLiteral("1:2"),
        QStringLiteral("1:4"), QStringLiteral("1:8") }, tr("Scale"));
    PixelFormat = MakeComboBox(Panel3, QRect(166, 3, 49, 21), { tr("24 bit"), tr("8 bit") },
        tr("Pixel Format"));
    ColorSpace = MakeComboBox(Panel3, QRect(218, 3, 62, 21), { tr("RGB"), tr("Grayscale") },
        tr("Color space"));
    Performance = MakeComboBox(Panel3, QRect(283, 3, 75, 21), { tr("Quality"), tr("Speed") },
        tr("Performance"));
    ProgressiveDisplay = MakeCheckBox(Panel3, QRect(364, 1, 133, 14), tr("Progressive JPEG"), QStringLiteral("arial"));
    ProgressiveDisplay->setEnabled(false);
    IncrementalDisplay = MakeCheckBox(Panel3, QRect(364, 12, 133, 14), tr("Incremental Display"), QStringLiteral("Arial"));
    for (TComboBox* box : { Scale, PixelFormat, ColorSpace, Performance })
        box->OnClick = [this](QObject* sender) { StripClicked(sender); };
    ProgressiveDisplay->OnClick = [this](QObject* sender) { StripClicked(sender); };

    clientLayout->AddControl(Panel3, alTop, 27);
    clientLayout->AddControl(Panel1, alLeft, 129);
    clientLayout->AddControl(ScrollBox1, alClient);

    // Tab order: Panel1, Panel3, ScrollBox1, each with its own controls in their order.
    QWidget* order[] = { DirectoryListBox1, FileListBox1, DriveComboBox1, Scale, PixelFormat, ColorSpace, Performance,
        ProgressiveDisplay, IncrementalDisplay, ScrollBox1 };
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    MainMenu1 = menuBar();
    File1 = MainMenu1->addMenu(tr("&Dosya"));
    Open1 = AddMenuItem(tr("&Aç..."), QKeySequence(Qt::Key_F3), &TForm1::Open1Click);
    N1 = File1->addSeparator();
    Print1 = AddMenuItem(tr("&Yazdır"), QKeySequence(), &TForm1::Print1Click);
    PrintPreview1 = AddMenuItem(tr("Baskı Ö&nizleme"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), &TForm1::PrintPreview1Click);
    PrinterSetup1 = AddMenuItem(tr("Yazıcı &Ayarları"), QKeySequence(), &TForm1::PrinterSetup1Click);
    N2 = File1->addSeparator();
    Exit1 = AddMenuItem(tr("Çı&kış"), QKeySequence(Qt::ALT | Qt::Key_X), &TForm1::Exit1Click);

    OpenDialog1 = new TOpenDialog(this);

    CreateViewComponents();

    // The client area is 508 × 376 between the menu and the status bar; the window system
    // chooses the position.
    resize(508, 376 + MainMenu1->sizeHint().height() + statusBar()->sizeHint().height());
}

void TForm1::CreateViewComponents()
{
    FNavigator = std::make_unique<TNavigator>(*DirectoryListBox1, *FileListBox1);
    FView = new TViewController(*ScrollBox1, *Image1);
    FView->OnNext = [this] { Navigator().Next(); };
    FView->OnPrevious = [this] { Navigator().Previous(); };
    FView->OnChanged = [this] {
        UpdateStatus();
        SaveSettings();
    };
    Splitter2 = new TEdgeSplitter(centralWidget(), *static_cast<TAlignLayout*>(centralWidget()->layout()), *Panel1);

    View1 = MainMenu1->addMenu(tr("&Görünüm"));
    FitToWindow1 = AddViewItem(tr("&Pencereye Sığdır"), { Qt::Key_F }, [this] { FView->Fit(); });
    FitToWindow1->setCheckable(true);
    ActualSize1 = AddViewItem(tr("&Gerçek Boyut"), { Qt::CTRL | Qt::Key_0 }, [this] { FView->ActualSize(); });
    // In the grid, zooming makes the cells larger or smaller.
    const auto zoom = [this](int direction) {
        if (GridShown())
            Grid1->StepCellSize(direction);
        else
            FView->ZoomStep(direction);
    };
    ZoomIn1 = AddViewItem(tr("&Yakınlaştır"), { Qt::CTRL | Qt::Key_Plus, Qt::CTRL | Qt::Key_Equal }, [zoom] { zoom(1); });
    ZoomOut1 = AddViewItem(tr("&Uzaklaştır"), { Qt::CTRL | Qt::Key_Minus }, [zoom] { zoom(-1); });
    N3 = View1->addSeparator();
    ThumbnailGrid1 = AddViewItem(tr("&Küçük Resimler"), { Qt::CTRL | Qt::Key_T }, [this] { SetThumbnailGrid(!GridShown()); });
    ThumbnailStrip1 = AddViewItem(tr("Küçük Resim Ş&eridi"), { Qt::Key_F9 }, [this] { SetThumbnailStrip(!FStripWanted); });
    for (QAction* choice : { ThumbnailGrid1, ThumbnailStrip1 })
        choice->setCheckable(true);
    CreateSortMenu();
    FullScreen1 = AddViewItem(tr("&Tam Ekran"), { Qt::Key_F11 }, [this] { SetFullScreen(!isFullScreen()); });
    FullScreen1->setCheckable(true);
    N4 = View1->addSeparator();
    NextPicture1 = AddViewItem(tr("&Sonraki Resim"), { Qt::Key_Space, Qt::Key_PageDown }, [this] { Navigator().Next(); });
    PreviousPicture1 = AddViewItem(tr("Ö&nceki Resim"), { Qt::Key_Backspace, Qt::Key_PageUp },
        [this] { Navigator().Previous(); });
    CreatePictureItems();
    N5 = View1->addSeparator();
    Orientation1 = AddViewItem(tr("EXIF Yönüne Göre &Döndür"), {}, [this] { DisplayOptionsChanged(); });
    ColorManagement1 = AddViewItem(tr("&Renk Yönetimi"), {}, [this] { DisplayOptionsChanged(); });
    for (QAction* choice : { Orientation1, ColorManagement1 }) {
        choice->setCheckable(true);
        choice->setChecked(true);
    }
    N6 = View1->addSeparator();
    // The Escape key is called "Esc" in every language: Qt's Turkish name for it is the word of
    // the menu's exit item.
    static_cast<void>(QT_TRANSLATE_NOOP("QShortcut", "Esc"));
    Cancel1 = AddViewItem(tr("İpt&al"), { Qt::Key_Escape }, [this] {
        if (Shown().State() == TPictureState::Decoding)
            Shown().Cancel();
        else if (GridShown())
            SetThumbnailGrid(false);
        else if (isFullScreen())
            SetFullScreen(false);
    });
    CreateEditMenu();
    CreateDetailsComponents();
    // The menu's shortcuts work while the menu bar is hidden (in full screen) too.
    addActions(File1->actions());
    addActions(View1->actions());
    addActions(Edit1->actions());

    // The picture area's context menu.
    const QList<QAction*> viewItems { FitToWindow1, ActualSize1, ZoomIn1, ZoomOut1, N3, FullScreen1, N4, NextPicture1,
        PreviousPicture1, NextPage1, PreviousPage1, PlayPause1 };
    const auto separator = [this] {
        auto* item = new QAction(this);
        item->setSeparator(true);
        return item;
    };
    const TEditCommands& edits = *Edits;
    for (QWidget* area : { static_cast<QWidget*>(Image1), static_cast<QWidget*>(ScrollBox1) }) {
        area->setContextMenuPolicy(Qt::ActionsContextMenu);
        area->addActions(viewItems);
        area->addActions({ separator(), edits.Undo1, edits.RotateRight1, edits.RotateLeft1, edits.FlipHorizontal1,
            edits.FlipVertical1, edits.Save1, edits.SaveAs1, separator(), edits.Copy1, edits.CopyPath1, edits.Paste1,
            separator(), edits.Rename1, edits.CopyToFolder1, edits.MoveToFolder1, edits.Trash1, separator() });
    }

    StatusLine1 = std::make_unique<TStatusLine>(*statusBar());
    CreateThumbnailComponents();
    setAcceptDrops(true);
    TDisplayOptions display = Shown().DisplayOptions();
    display.DisplayProfile = ReadDisplayProfile();
    Shown().SetDisplayOptions(display);
    DisplayOptionsChanged();
    connect(IncrementalDisplay, &QCheckBox::toggled, this, [this] { SaveSettings(); });
    Image1->OnStateChange = [this] { UpdateStatus(); };
    FileListBox1->OnListed = [this] {
        ListThumbnails();
        UpdateStatus();
    };
    // Once a picture is shown, its neighbours in the list are decoded ahead, for the same view.
    connect(&Shown(), &TShownPicture::Ready, this, [this] { Shown().DecodeAhead(Navigator().Neighbours()); });
    UpdateStatus();
}

void TForm1::CreateThumbnailComponents()
{
    FThumbnails = new TThumbnailService(Decoder().Colors());
    FThumbnails->setParent(this);
    auto* layout = static_cast<TAlignLayout*>(centralWidget()->layout());
    Grid1 = new TThumbnailView(TThumbnailLayout::Grid, *FThumbnails, centralWidget());
    Strip1 = new TThumbnailView(TThumbnailLayout::Strip, *FThumbnails, centralWidget());
    Grid1->hide();
    Strip1->hide();
    layout->AddControl(Strip1, alBottom, Strip1->StripHeight());
    layout->AddControl(Grid1, alClient);
    // Moving in a view moves the file list's selection, the one selection of the window.
    for (TThumbnailView* view : { Grid1, Strip1 })
        view->OnCurrentChanged = [this](int index) { FileListBox1->SelectRow(index); };
    Grid1->OnActivated = [this](int index) {
        FileListBox1->SelectRow(index);
        SetThumbnailGrid(false);
    };
    Grid1->OnCellSizeChanged = [this] { SaveSettings(); };
    Grid1->OnSelectionChanged = [this] { UpdateStatus(); };
    connect(FThumbnails, &TThumbnailService::Changed, this, [this](int index) {
        if (GridShown() && index == FileListBox1->SelectedRow())
            UpdateStatus();
    });
    // The picture area's context menu offers the grid, and the grid's the way back.
    for (QWidget* area : { static_cast<QWidget*>(Image1), static_cast<QWidget*>(ScrollBox1) })
        area->addActions({ ThumbnailGrid1, ThumbnailStrip1 });
    // The scroll area itself takes the context menu event of its viewport.
    Grid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    const TEditCommands& edits = *Edits;
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    Grid1->addActions({ edits.Undo1, edits.RotateRight1, edits.RotateLeft1, edits.FlipHorizontal1,
        edits.FlipVertical1, edits.Copy1, edits.CopyPath1, edits.Rename1, edits.CopyToFolder1, edits.MoveToFolder1,
        edits.Trash1, edits.Delete1, separator, ThumbnailGrid1, ThumbnailStrip1, ZoomIn1, ZoomOut1, Sort1->menuAction() });
    FileListBox1->OnFilesChanged = [this](const QStringList& paths) { Guarded([&] { FilesChangedOnDisk(paths); }); };
    ListThumbnails();
}

void TForm1::CreateEditMenu()
{
    Edit1 = MainMenu1->addMenu(tr("Dü&zen"));
    Edits = new TEditCommands(*this, *Edit1, std::make_unique<TDialogQuestions>(this));
    Edits->setParent(this);
    Edits->OnChanged = [this] {
        UpdateStatus();
        SaveSettings();
    };
    Edits->OnNotice = [this](const QString& notice) { statusBar()->showMessage(notice, 6000); };
    // A picture saved is loaded anew with the strip's options, as any file the user opens.
    Edits->Editor().SetLoader([this](const QString& path) { ShowFile(path); });
}

// The details panel and the slideshow in the view menu, after full screen.
void TForm1::CreateDetailsComponents()
{
    const auto insert = [this](const QString& caption, const QList<QKeySequence>& shortcuts, std::function<void()> handler) {
        QAction* item = AddViewItem(caption, shortcuts, std::move(handler));
        View1->insertAction(N4, item);
        return item;
    };
    FSlideshows = new TSlideshowControl(*this);
    connect(FSlideshows, &TSlideshowControl::RunningChanged, this, [this] { UpdateStatus(); });
    Slideshow1 = insert(tr("Slayt G&österisi"), { Qt::Key_F5 }, [this] {
        if (Slideshows().IsRunning())
            Slideshows().Stop();
        else
            Slideshows().Start();
        UpdateStatus();
    });
    Slideshow1->setCheckable(true);
    SlideshowOptions1 = new QMenu(tr("Slayt Se&çenekleri"), View1);
    View1->insertMenu(N4, SlideshowOptions1);
    QMenu* intervals = SlideshowOptions1->addMenu(tr("&Aralık"));
    SlideshowIntervals1 = new QActionGroup(intervals);
    for (int seconds : { 1, 2, 3, 4, 5, 6, 8, 10, 15, 20, 30, 45, 60 }) {
        QAction* item = intervals->addAction(tr("%1 saniye").arg(seconds));
        item->setCheckable(true);
        item->setData(seconds);
        item->setChecked(seconds == TSlideOptions::DefaultInterval);
        SlideshowIntervals1->addAction(item);
    }
    connect(SlideshowIntervals1, &QActionGroup::triggered, this, [this] { SlideshowOptionsChanged(); });
    SlideshowLoop1 = SlideshowOptions1->addAction(tr("&Döngü"));
    SlideshowShuffle1 = SlideshowOptions1->addAction(tr("&Karıştır"));
    for (QAction* choice : { SlideshowLoop1, SlideshowShuffle1 }) {
        choice->setCheckable(true);
        connect(choice, &QAction::triggered, this, [this] { SlideshowOptionsChanged(); });
    }
    SlideshowLoop1->setChecked(TSlideOptions().Loop);

    DetailsPanel1 = new TDetailsPanel(Shown(), this);
    // Narrower, its names and values would be cut off.
    DetailsPanel1->setMinimumWidth(200);
    addDockWidget(Qt::RightDockWidgetArea, DetailsPanel1);
    DetailsPanel1->hide();
    Details1 = insert(tr("Ö&zellikler"), { Qt::ALT | Qt::Key_Return, Qt::ALT | Qt::Key_Enter },
        [this] { SetDetailsPanel(Details1->isChecked()); });
    Details1->setCheckable(true);
    connect(DetailsPanel1, &TDetailsPanel::Closed, this, [this] {
        if (!isFullScreen())
            SetDetailsPanel(false);
    });
    connect(DetailsPanel1, &TDetailsPanel::ChoiceChanged, this, [this] { SaveSettings(); });
}

void TForm1::SetDetailsPanel(bool on)
{
    if (!on && DetailsPanel1->isVisible())
        FDetailsWidth = DetailsPanel1->width();
    const bool shown = DetailsPanel1->isVisible();
    FDetailsWanted = on;
    Details1->setChecked(on);
    DetailsPanel1->setVisible(on && !isFullScreen());
    // Shown again at the width it had.
    if (!shown && DetailsPanel1->isVisible())
        resizeDocks({ DetailsPanel1 }, { FDetailsWidth }, Qt::Horizontal);
    SaveSettings();
}

void TForm1::SlideshowOptionsChanged()
{
    TSlideOptions options;
    if (const QAction* interval = SlideshowIntervals1->checkedAction())
        options.IntervalSeconds = interval->data().toInt();
    else
        options.IntervalSeconds = Slideshows().Options().IntervalSeconds;
    options.Loop = SlideshowLoop1->isChecked();
    options.Shuffle = SlideshowShuffle1->isChecked();
    Slideshows().SetOptions(options);
    SaveSettings();
}

// Moving between a document's pages, playing and pausing an animation, and the choice of what
// shows through transparent pictures.
void TForm1::CreatePictureItems()
{
    NextPage1 = AddViewItem(tr("Sonraki Say&fa"), { Qt::CTRL | Qt::Key_PageDown }, [this] { Shown().SetPage(Shown().Page() + 1); });
    PreviousPage1 = AddViewItem(tr("Ön&ceki Sayfa"), { Qt::CTRL | Qt::Key_PageUp }, [this] { Shown().SetPage(Shown().Page() - 1); });
    PlayPause1 = AddViewItem(tr("&Oynat/Duraklat"), { Qt::Key_P }, [this] { Shown().SetPlaying(!Shown().Playing()); });
    Backdrop1 = View1->addMenu(tr("Sayda&mlık Arka Planı"));
    auto* backdrops = new QActionGroup(Backdrop1);
    const auto addBackdrop = [&](const QString& caption, TBackdrop backdrop) {
        QAction* item = Backdrop1->addAction(caption);
        item->setCheckable(true);
        backdrops->addAction(item);
        connect(item, &QAction::triggered, this, [this, backdrop] {
            Image1->SetBackdrop(backdrop);
            SaveSettings();
        });
        return item;
    };
    BackdropCheckerboard1 = addBackdrop(tr("&Dama Tahtası"), bdCheckerboard);
    BackdropBlack1 = addBackdrop(tr("&Siyah"), bdBlack);
    BackdropWhite1 = addBackdrop(tr("&Beyaz"), bdWhite);
    BackdropCheckerboard1->setChecked(true);
}

void TForm1::CreateSortMenu()
{
    Sort1 = View1->addMenu(tr("Sıra&la"));
    auto* keys = new QActionGroup(Sort1);
    const auto addKey = [&](const QString& caption) {
        QAction* item = Sort1->addAction(caption);
        item->setCheckable(true);
        keys->addAction(item);
        connect(item, &QAction::triggered, this, [this] { Guarded([this] { SortChanged(); }); });
        return item;
    };
    SortByName1 = addKey(tr("&Ada Göre"));
    SortByDateTaken1 = addKey(tr("&Çekim Tarihine Göre"));
    SortByModified1 = addKey(tr("&Değişiklik Tarihine Göre"));
    SortBySize1 = addKey(tr("&Boyuta Göre"));
    SortByName1->setChecked(true);
    Sort1->addSeparator();
    SortDescending1 = Sort1->addAction(tr("&Azalan"));
    SortDescending1->setCheckable(true);
    connect(SortDescending1, &QAction::triggered, this, [this] { Guarded([this] { SortChanged(); }); });
}

// The file list sorts itself; the views and the place in the folder follow its order.
void TForm1::SortChanged()
{
    const QAction* keys[] = { SortByName1, SortByDateTaken1, SortByModified1, SortBySize1 };
    TFileOrder order;
    for (size_t key = 0; key < std::size(keys); ++key)
        if (keys[key]->isChecked())
            order.Key = static_cast<TSortKey>(key);
    order.Descending = SortDescending1->isChecked();
    FileListBox1->SetOrder(order);
    SaveSettings();
}

// Files rewritten on disk: their thumbnails are made again, and the picture shown is shown anew.
void TForm1::FilesChangedOnDisk(const QStringList& paths)
{
    Thumbnails().Refresh(paths);
    // A picture the user changed keeps its change; saving it says that the file changed.
    const QString shown = Shown().Path();
    if (!GridShown() && paths.contains(shown) && TFileStamp::Of(shown) != Shown().Stamp() && !Edits->Editor().IsModified())
        ShowFile(shown);
}

// The views show the file list's entries, in its order, with its selection.
void TForm1::ListThumbnails()
{
    if (!FThumbnails)
        return;
    QStringList paths;
    paths.reserve(FileListBox1->count());
    for (int row = 0; row < FileListBox1->count(); ++row)
        paths.append(FileListBox1->PathOf(row));
    FThumbnails->SetFiles(paths);
    for (TThumbnailView* view : { Grid1, Strip1 }) {
        view->SetFiles(paths);
        view->SetCurrent(FileListBox1->SelectedRow());
    }
}

// The file list's selection shows its picture; in the grid it only moves the grid's, and the
// picture is shown when the grid is left.
void TForm1::FollowSelection(QObject* sender)
{
    for (TThumbnailView* view : { Grid1, Strip1 })
        view->SetCurrent(FileListBox1->SelectedRow());
    if (GridShown())
        UpdateStatus();
    else
        FileListBox1DblClick(sender);
}

bool TForm1::GridShown() const { return Grid1 && Grid1->isVisibleTo(this); }

void TForm1::SetThumbnailGrid(bool on, bool showSelection)
{
    if (on == GridShown())
        return;
    if (on && isFullScreen())
        SetFullScreen(false);
    Grid1->setVisible(on);
    UpdatePictureArea(isFullScreen());
    if (on) {
        Grid1->setFocus();
    } else {
        ScrollBox1->setFocus();
        const QString selected = FileListBox1->FileName();
        if (showSelection && !selected.isEmpty() && selected != Shown().Path())
            FileListBox1DblClick(FileListBox1);
    }
    SaveSettings();
    UpdateStatus();
}

void TForm1::SetThumbnailStrip(bool on)
{
    FStripWanted = on;
    UpdatePictureArea(isFullScreen());
    SaveSettings();
}

// The picture or the grid in the client area, the strip under it when wanted and a picture is
// shown, nothing but the picture in full screen.
void TForm1::UpdatePictureArea(bool fullScreen)
{
    const bool grid = Grid1->isVisibleTo(this);
    ScrollBox1->setVisible(!grid);
    Strip1->setVisible(FStripWanted && !grid && !fullScreen);
    ThumbnailGrid1->setChecked(grid);
    ThumbnailStrip1->setChecked(FStripWanted);
    centralWidget()->layout()->setGeometry(centralWidget()->contentsRect());
    // A view shown tells the service what it shows; with none, nothing is made.
    if (!Grid1->isVisibleTo(this) && !Strip1->isVisibleTo(this))
        Thumbnails().SetVisible(0, -1);
}

QAction* TForm1::AddViewItem(const QString& caption, const QList<QKeySequence>& shortcuts, std::function<void()> handler)
{
    QAction* item = View1->addAction(caption);
    item->setShortcuts(shortcuts);
    connect(item, &QAction::triggered, this, [handler = std::move(handler)] { Guarded(handler); });
    return item;
}

// F, P, Space and Backspace are the picture area's: elsewhere they go to the control that has the
// focus, so that typing in a list still searches it.
bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride)
        return QMainWindow::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // The event travels up from the focus widget to its window; what counts is where the focus is.
    QWidget* focus = QApplication::focusWidget();
    // Space and Backspace step pictures from the file list too; its search takes letters.
    const bool stepKey = key->key() == Qt::Key_Space || key->key() == Qt::Key_Backspace;
    const bool letter = key->key() == Qt::Key_F || key->key() == Qt::Key_P;
    const bool ambiguous = key->modifiers() == Qt::NoModifier && (letter || (stepKey && focus != FileListBox1));
    if (watched == focus && (focus == Grid1 || Grid1->isAncestorOf(focus)) && GridKeepsKey(*key)) {
        event->accept();
        return true;
    }
    if (ambiguous && watched == focus && focus->window() == this && !isFullScreen() && focus != ScrollBox1
        && !ScrollBox1->isAncestorOf(focus)) {
        event->accept();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// The keys the grid moves its selection with, which are the view menu's shortcuts elsewhere.
bool TForm1::GridKeepsKey(const QKeyEvent& key) const
{
    static const int keys[] = { Qt::Key_Space, Qt::Key_Backspace, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home,
        Qt::Key_End, Qt::Key_F, Qt::Key_P };
    return key.modifiers() == Qt::NoModifier && std::find(std::begin(keys), std::end(keys), key.key()) != std::end(keys);
}

void TForm1::SetFullScreen(bool on)
{
    if (on == isFullScreen())
        return;
    if (on && GridShown())
        SetThumbnailGrid(false);
    for (QWidget* chrome : { static_cast<QWidget*>(MainMenu1), static_cast<QWidget*>(statusBar()),
             static_cast<QWidget*>(Panel3), static_cast<QWidget*>(Panel1) })
        chrome->setVisible(!on);
    DetailsPanel1->setVisible(FDetailsWanted && !on);
    // The picture alone on black.
    static const int framed = ScrollBox1->frameStyle();
    ScrollBox1->setFrameStyle(on ? QFrame::NoFrame : framed);
    QPalette palette = ScrollBox1->viewport()->palette();
    palette.setColor(QPalette::Window, on ? QColor(Qt::black) : ScrollBox1->palette().color(QPalette::Window));
    ScrollBox1->viewport()->setPalette(palette);
    ScrollBox1->viewport()->setBackgroundRole(QPalette::Window);
    UpdatePictureArea(on);
    if (on) {
        FBeforeFullScreen = { FView->Mode(), FView->Zoom(), isMaximized() };
        FView->Fit();
        showFullScreen();
        ScrollBox1->setFocus();
    } else {
        FView->SetMode(FBeforeFullScreen.Mode, FBeforeFullScreen.Zoom);
        if (FBeforeFullScreen.Maximized)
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
    FView->Fit();
}

void TForm1::StripClicked(QObject* sender)
{
    SetJPEGOptions(sender);
    SaveSettings();
    Shown().SetChoice(StripOptions());
}

// Turning pictures upright and converting their colours, as the view menu says.
void TForm1::DisplayOptionsChanged()
{
    TDisplayOptions options = Shown().DisplayOptions();
    options.Orientation = Orientation1->isChecked();
    options.ColorManagement = ColorManagement1->isChecked();
    Shown().SetDisplayOptions(options);
    SaveSettings();
}

// The options the strip gives a JPEG (its item indexes are the options' values); the
// denominator is the finest scale the view may decode.
TDecodeOptions TForm1::StripOptions() const
{
    TDecodeOptions options;
    options.Jpeg = true;
    options.PixelFormat = static_cast<TJPEGPixelFormat>(std::max(PixelFormat->ItemIndex(), 0));
    options.Grayscale = ColorSpace->ItemIndex() > 0;
    options.Performance = static_cast<TJPEGPerformance>(std::max(Performance->ItemIndex(), 0));
    options.BlockSmoothing = DefaultOptions.BlockSmoothing;
    options.Denominator = DenominatorOf(static_cast<TJPEGScale>(std::max(Scale->ItemIndex(), 0)));
    return options;
}

void TForm1::UpdateStatus()
{
    if (!StatusLine1)
        return;
    const TShownPicture& shown = Shown();
    const TPictureState state = shown.State();
    TStatusInfo info;
    info.FileName = shown.Name();
    info.Modified = Edits && Edits->Editor().IsModified();
    // The place in the list counts only while the list shows the picture's folder and selects it.
    const bool listed = !shown.Path().isEmpty() && FileListBox1->FileName() == shown.Path();
    info.Position = listed ? Navigator().Position() : 0;
    info.Count = Navigator().Count();
    if (shown.Graphic()) {
        info.Orientation = shown.Orientation();
        info.Profile = shown.ProfileName();
        info.FullSize = shown.FullSize();
        info.DecodedSize = shown.DecodedSize();
        // A cancelled decode shows nothing, so there is no zoom to tell.
        info.Zoom = state == TPictureState::Cancelled ? 0 : shown.ShownScale();
        info.FileBytes = shown.FileBytes();
        info.Pages = shown.PageCount();
        info.Page = shown.Page() + 1;
        info.Frames = shown.FrameCount();
        info.Frame = shown.Frame() + 1;
    }
    info.Decoding = state == TPictureState::Decoding;
    info.Percent = shown.Percent();
    if (state == TPictureState::Cancelled)
        info.Message = tr("Decoding cancelled");
    else
        info.Message = shown.Error().isEmpty() ? shown.Warning() : shown.Error();
    if (GridShown())
        DescribeGridSelection(info);
    StatusLine1->Show(info);
    Cancel1->setEnabled(info.Decoding || isFullScreen() || GridShown());
    FitToWindow1->setChecked(FView->Mode() == vmFit);
    FullScreen1->setChecked(isFullScreen());
    PrintPreview1->setEnabled(shown.Graphic() != nullptr);
    Slideshow1->setChecked(Slideshows().IsRunning());
    NextPage1->setEnabled(shown.Page() + 1 < shown.PageCount());
    PreviousPage1->setEnabled(shown.Page() > 0);
    PlayPause1->setEnabled(shown.FrameCount() > 1);
    if (Edits)
        Edits->UpdateItems();
}

// In the grid the status bar tells of the selected file, which is not loaded until the grid is
// left: its name and place, its size in bytes, and why it has no thumbnail when it has none.
void TForm1::DescribeGridSelection(TStatusInfo& info) const
{
    const int row = FileListBox1->SelectedRow();
    const QFileInfo file(FileListBox1->PathOf(row));
    info = TStatusInfo();
    info.Count = Navigator().Count();
    if (row < 0)
        return;
    info.FileName = file.fileName();
    info.Position = Navigator().Position();
    info.FileBytes = file.size();
    const TThumbnailEntry& entry = Thumbnails().Entry(row);
    if (entry.State == TThumbnailEntry::Failed)
        info.Message = entry.Error;
    if (const qsizetype selected = Grid1->Selection().size(); selected > 1)
        info.Message = tr("%n files selected", nullptr, int(selected));
}

QAction* TForm1::AddMenuItem(const QString& caption, const QKeySequence& shortcut, void (TForm1::*handler)(QObject*))
{
    QAction* item = File1->addAction(caption);
    item->setShortcut(shortcut);
    connect(item, &QAction::triggered, this, [this, item, handler] { Guarded([&] { (this->*handler)(item); }); });
    return item;
}

void TForm1::FormCreate(QObject*)
{
    for (TComboBox* box : { Scale, PixelFormat, ColorSpace, Performance })
        box->SetItemIndex(0);
    OpenDialog1->SetFilter(GraphicFilter(TGraphic::StaticClassInfo()));
    FileListBox1->SetMask(GraphicFileMask(TGraphic::StaticClassInfo()));
    Image1->OnProgress = [this](TObject* sender, TProgressStage stage, uint8_t percent, bool redraw, const TRect& r,
                             const QString& msg) { ProgressUpdate(sender, stage, percent, redraw, r, msg); };
    Shown().SetChoice(StripOptions());
}

// A changed picture gives way only once the user saved or dropped the change; otherwise it stays,
// and so does its entry in the lists.
void TForm1::LoadPicture(const QString& FileName)
{
    if (!Edits->MayLeave()) {
        FileListBox1->SelectName(QFileInfo(Shown().Path()).absolutePath() == QDir(FileListBox1->Directory()).absolutePath()
                ? QFileInfo(Shown().Path()).fileName()
                : QString());
        for (TThumbnailView* view : { Grid1, Strip1 })
            view->SetCurrent(FileListBox1->SelectedRow());
        UpdateStatus();
        return;
    }
    ShowFile(FileName);
}

// A file that cannot be read raises: the error box says why, and so does the status bar.
void TForm1::ShowFile(const QString& path)
{
    Shown().Load(path);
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
        setWindowTitle(QStringLiteral("%1%").arg(PercentDone));
    else
        setWindowTitle(ProductName);
}

void TForm1::Open1Click(QObject*)
{
    OpenDialog1->setDirectory(FileListBox1->Directory());
    if (OpenDialog1->exec() == QDialog::Accepted)
        OpenFile(OpenDialog1->FileName());
}

void TForm1::OpenPath(const QString& path)
{
    const QFileInfo target(path);
    if (target.isDir() && target.isReadable()) {
        // A folder is opened to be looked through: as thumbnails.
        Navigator().ShowFolder(target.absoluteFilePath());
        SetThumbnailGrid(true);
        return;
    }
    if (target.isFile() && target.isReadable()) {
        OpenFile(target.absoluteFilePath());
        return;
    }
    SetThumbnailGrid(false, false);
    Shown().ReportError(
        (target.exists() ? tr("Cannot open %1: permission denied") : tr("Cannot open %1: no such file or folder"))
            .arg(QDir::toNativeSeparators(path)));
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
    Guarded([&] { OpenPath(path); });
}

void TForm1::ApplySettings(const TViewerSettings& settings)
{
    if (!settings.Geometry.isEmpty())
        restoreGeometry(settings.Geometry);
    Splitter2->SetExtent(settings.LeftPanelWidth);
    static_cast<TAlignLayout*>(Panel1->layout())->SetExtent(DirectoryListBox1, settings.FolderListHeight);
    // Sorted before the folder is read.
    QAction* keys[] = { SortByName1, SortByDateTaken1, SortByModified1, SortBySize1 };
    keys[std::clamp(settings.SortKey, 0, int(std::size(keys)) - 1)]->setChecked(true);
    SortDescending1->setChecked(settings.SortDescending);
    FileListBox1->SetOrder({ static_cast<TSortKey>(settings.SortKey), settings.SortDescending });
    if (!settings.Folder.isEmpty())
        Navigator().ShowFolder(settings.Folder);
    // Setting the strip by program fires nothing: the options reach the next JPEG loaded.
    Scale->SetItemIndex(settings.Scale);
    PixelFormat->SetItemIndex(settings.PixelFormat);
    ColorSpace->SetItemIndex(settings.ColorSpace);
    Performance->SetItemIndex(settings.Performance);
    ProgressiveDisplay->SetChecked(settings.ProgressiveDisplay);
    IncrementalDisplay->SetChecked(settings.IncrementalDisplay);
    Image1->SetIncrementalDisplay(settings.IncrementalDisplay);
    Orientation1->setChecked(settings.Orientation);
    ColorManagement1->setChecked(settings.ColorManagement);
    DisplayOptionsChanged();
    QAction* backdrops[] = { BackdropCheckerboard1, BackdropBlack1, BackdropWhite1 };
    backdrops[std::clamp(settings.Backdrop, 0, int(std::size(backdrops)) - 1)]->setChecked(true);
    Image1->SetBackdrop(static_cast<TBackdrop>(std::clamp(settings.Backdrop, 0, int(std::size(backdrops)) - 1)));
    Shown().SetChoice(StripOptions());
    Decoder().Cache().SetBudget(qint64(settings.CacheMiB) << 20);
    FView->SetMode(settings.ViewMode, settings.Zoom);
    Grid1->SetCellSize(settings.ThumbnailCellSize);
    SetThumbnailStrip(settings.ThumbnailStrip);
    SetThumbnailGrid(settings.ThumbnailGrid);
    Edits->ApplySettings(settings);
    const int intervals = int(SlideshowIntervals1->actions().size());
    for (int i = 0; i < intervals; ++i) {
        QAction* interval = SlideshowIntervals1->actions()[i];
        interval->setChecked(interval->data().toInt() == settings.SlideInterval);
    }
    SlideshowLoop1->setChecked(settings.SlideLoop);
    SlideshowShuffle1->setChecked(settings.SlideShuffle);
    Slideshows().SetOptions({ settings.SlideInterval, settings.SlideLoop, settings.SlideShuffle });
    DetailsPanel1->SetLogarithmic(settings.HistogramLogarithmic);
    FDetailsWidth = settings.DetailsWidth;
    SetDetailsPanel(settings.DetailsPanel);
    if (settings.FullScreen)
        SetFullScreen(true);
}

TViewerSettings TForm1::CurrentSettings() const
{
    TViewerSettings settings;
    settings.Geometry = saveGeometry();
    settings.FullScreen = isFullScreen();
    settings.LeftPanelWidth = static_cast<TAlignLayout*>(centralWidget()->layout())->Extent(Panel1);
    settings.FolderListHeight = static_cast<TAlignLayout*>(Panel1->layout())->Extent(DirectoryListBox1);
    settings.Folder = DirectoryListBox1->Directory();
    settings.Scale = Scale->ItemIndex();
    settings.PixelFormat = PixelFormat->ItemIndex();
    settings.ColorSpace = ColorSpace->ItemIndex();
    settings.Performance = Performance->ItemIndex();
    settings.ProgressiveDisplay = ProgressiveDisplay->Checked();
    settings.IncrementalDisplay = IncrementalDisplay->Checked();
    // In full screen the view is fitted for the while: the user's own view is the one before.
    settings.ViewMode = isFullScreen() ? FBeforeFullScreen.Mode : FView->Mode();
    settings.Zoom = isFullScreen() ? FBeforeFullScreen.Zoom : FView->Zoom();
    settings.Orientation = Orientation1->isChecked();
    settings.ColorManagement = ColorManagement1->isChecked();
    settings.CacheMiB = int(Decoder().Cache().Budget() >> 20);
    settings.ThumbnailGrid = GridShown();
    settings.ThumbnailStrip = FStripWanted;
    settings.ThumbnailCellSize = Grid1->CellSize();
    settings.SortKey = int(FileListBox1->Order().Key);
    settings.SortDescending = FileListBox1->Order().Descending;
    Edits->WriteSettings(settings);
    settings.DetailsPanel = FDetailsWanted;
    settings.DetailsWidth = DetailsPanel1->isVisible() ? std::clamp(DetailsPanel1->width(), 120, 2000) : FDetailsWidth;
    settings.HistogramLogarithmic = DetailsPanel1->HistogramView().Logarithmic();
    settings.SlideInterval = Slideshows().Options().IntervalSeconds;
    settings.SlideLoop = Slideshows().Options().Loop;
    settings.SlideShuffle = Slideshows().Options().Shuffle;
    settings.Backdrop = int(Image1->Backdrop());
    return settings;
}

void TForm1::SetSettingsStore(std::unique_ptr<QSettings> store) { FSettings = std::move(store); }

void TForm1::SaveSettings()
{
    if (FSettings)
        CurrentSettings().Write(*FSettings);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (!Edits->MayLeave()) {
        event->ignore();
        return;
    }
    SaveSettings();
    QMainWindow::closeEvent(event);
}

void TForm1::OpenFile(const QString& path)
{
    // A file opened is shown, in place of the grid.
    SetThumbnailGrid(false, false);
    // The selection shows the picture; a file the list does not show, or that it has selected
    // already, is loaded directly.
    if (!Navigator().ShowFile(path))
        LoadPicture(FileListBox1->FileName() == QFileInfo(path).absoluteFilePath() ? FileListBox1->FileName() : path);
}

void TForm1::Print1Click(QObject*)
{
    if (ExecPrintDialog(this))
        PrintPicture(Shown(), Printer(), FPrintOptions);
}

void TForm1::PrinterSetup1Click(QObject*) { ExecPrinterSetupDialog(this); }

void TForm1::PrintPreview1Click(QObject*)
{
    if (Shown().Graphic())
        PreviewPicture(Shown(), Printer(), FPrintOptions, this);
}

void TForm1::Exit1Click(QObject*) { close(); }

QIcon ApplicationIcon()
{
    // The installed icon theme first; the icon built into the program when it is not installed.
    return QIcon::fromTheme(QStringLiteral(APP_ID), QIcon(QStringLiteral(":/icons/" APP_ID ".svg")));
}
