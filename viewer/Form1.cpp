#include "Form1.h"

#include "Application.h"
#include "Canvas.h"
#include "Exceptions.h"
#include "FileFormats.h"
#include "JPEGImage.h"
#include "PrintFit.h"
#include "Printer.h"

#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>

TForm1* Form1 = nullptr;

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

} // namespace

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent)
{
    CreateComponents();
    Guarded([this] { FormCreate(this); });
}

TForm1::~TForm1()
{
    // The picture's handlers call back into the window; nothing may reach it while it goes.
    Image1->OnProgress = nullptr;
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
    FileListBox1->OnClick = [this](QObject* sender) { FileListBox1DblClick(sender); };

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
    ProgressiveDisplay = new TCheckBox(tr("Progressive JPEG"), Panel3);
    ProgressiveDisplay->setGeometry(364, 1, 133, 14);
    ProgressiveDisplay->setFont(DesignFont(QStringLiteral("arial"), 9));
    ProgressiveDisplay->setEnabled(false);
    IncrementalDisplay = new TCheckBox(tr("Incremental Display"), Panel3);
    IncrementalDisplay->setGeometry(364, 12, 133, 14);
    IncrementalDisplay->setFont(DesignFont(QStringLiteral("Arial"), 9));
    for (TComboBox* box : { Scale, PixelFormat, ColorSpace, Performance })
        box->OnClick = [this](QObject* sender) { SetJPEGOptions(sender); };
    ProgressiveDisplay->OnClick = [this](QObject* sender) { SetJPEGOptions(sender); };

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
    PrinterSetup1 = AddMenuItem(tr("Yazıcı &Ayarları"), QKeySequence(), &TForm1::PrinterSetup1Click);
    N2 = File1->addSeparator();
    Exit1 = AddMenuItem(tr("Çı&kış"), QKeySequence(Qt::ALT | Qt::Key_X), &TForm1::Exit1Click);

    OpenDialog1 = new TOpenDialog(this);
    PrinterSetupDialog1 = nullptr;
    PrintDialog1 = new QPrintDialog(&Printer(), this);

    // The client area is 508 × 376 below the menu; the window system chooses the position.
    resize(508, 376 + MainMenu1->sizeHint().height());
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
}

void TForm1::LoadPicture(const QString& FileName)
{
    try {
        Image1->Picture().LoadFromFile(FileName);
    } catch (const EInvalidGraphic&) {
        Image1->Picture().SetGraphic(nullptr);
    }
    SetJPEGOptions(this);
}

void TForm1::FileListBox1DblClick(QObject*) { LoadPicture(FileListBox1->FileName()); }

void TForm1::SetJPEGOptions(QObject*)
{
    auto* jpeg = dynamic_cast<TJPEGImage*>(Image1->Picture().Graphic());
    const bool isJPEG = jpeg != nullptr;
    if (isJPEG) {
        // The item indexes are the options' values.
        jpeg->SetPixelFormat(static_cast<TJPEGPixelFormat>(PixelFormat->ItemIndex()));
        jpeg->SetScale(static_cast<TJPEGScale>(Scale->ItemIndex()));
        jpeg->SetGrayscale(ColorSpace->ItemIndex() != 0);
        jpeg->SetPerformance(static_cast<TJPEGPerformance>(Performance->ItemIndex()));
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
    if (OpenDialog1->exec() == QDialog::Accepted)
        LoadPicture(OpenDialog1->FileName());
}

void TForm1::Print1Click(QObject*)
{
    if (!ExecPrintDialog(this))
        return;
    QPrinter& printer = Printer();
    TPrintDocument document(printer);
    TPicture& picture = Image1->Picture();
    const TRect target = PrintFitRect(printer.width(), printer.height(), picture.Width(), picture.Height());
    TCanvas canvas(document.Painter());
    canvas.StretchDraw(target, picture.Graphic());
}

void TForm1::PrinterSetup1Click(QObject*) { ExecPrinterSetupDialog(this); }

void TForm1::Exit1Click(QObject*) { close(); }

QIcon ApplicationIcon()
{
    QIcon icon = QIcon::fromTheme(QStringLiteral("image-viewer"));
    if (!icon.isNull())
        return icon;
    // A framed landscape: sky, a hill and the sun.
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 3));
    p.setBrush(QColor(120, 180, 235));
    p.drawRoundedRect(QRectF(4, 10, 56, 44), 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 200, 40));
    p.drawEllipse(QPointF(44, 24), 6, 6);
    p.setBrush(QColor(60, 150, 70));
    p.drawPolygon(QPolygonF({ QPointF(6, 52), QPointF(26, 28), QPointF(40, 42), QPointF(48, 36), QPointF(58, 52) }));
    return QIcon(pixmap);
}
