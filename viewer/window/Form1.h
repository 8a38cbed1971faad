// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// TForm1: the main window. On the left the drive, folder and file lists; along the top the
// strip of decode options; the rest shows the picture in a scrolling area. The menu opens,
// prints, sets up the printer and ends the program.

#include "Graphic.h"
#include "picture/ShownPicture.h"
#include "print/PrintLayout.h"
#include "view/ImageWidget.h"
#include "window/Dialogs.h"
#include "window/FileCtrls.h"
#include "window/StdCtrls.h"

#include <QMainWindow>
#include <memory>

class QAction;
class QActionGroup;
class QMenu;
class QMenuBar;
class QScrollArea;
class QSettings;
struct TViewerSettings;
class TDecodeService;
class TEditCommands;
class TDetailsPanel;
class TSlideshowControl;
class TNavigator;
class TStatusLine;
struct TStatusInfo;
class TThumbnailService;
class TThumbnailView;
class TViewController;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    TPanel* Panel1;
    TDirectoryListBox* DirectoryListBox1;
    TFileListBox* FileListBox1;
    TPanel* Panel3;
    TDriveComboBox* DriveComboBox1;
    TComboBox* Scale;
    TComboBox* PixelFormat;
    TComboBox* ColorSpace;
    TComboBox* Performance;
    TCheckBox* ProgressiveDisplay;
    TCheckBox* IncrementalDisplay;
    QMenuBar* MainMenu1;
    QMenu* File1;
    QAction* Open1;
    QAction* N1;
    QAction* Print1;
    QAction* PrinterSetup1;
    QAction* N2;
    QAction* Exit1;
    TOpenDialog* OpenDialog1;
    QScrollArea* ScrollBox1;
    TImage* Image1;
    TSplitter* Splitter1;

    // Beyond the designed window: the view menu, a splitter beside the left panel, the status
    // bar, and what drives them.
    QMenu* View1;
    QAction* FitToWindow1;
    QAction* ActualSize1;
    QAction* ZoomIn1;
    QAction* ZoomOut1;
    QAction* N3;
    QAction* FullScreen1;
    QAction* N4;
    QAction* NextPicture1;
    QAction* PreviousPicture1;
    QAction* N5;
    QAction* Orientation1;
    QAction* ColorManagement1;
    QAction* N6;
    QAction* Cancel1;
    // The pages of a document, the frames of an animation, what shows through transparency.
    QAction* NextPage1;
    QAction* PreviousPage1;
    QAction* PlayPause1;
    QMenu* Backdrop1;
    QAction* BackdropCheckerboard1;
    QAction* BackdropBlack1;
    QAction* BackdropWhite1;
    TEdgeSplitter* Splitter2;
    std::unique_ptr<TStatusLine> StatusLine1;

    // Beyond the view menu: the edit menu, acting on the shown picture and on files.
    QMenu* Edit1;
    TEditCommands* Edits = nullptr;

    // The folder as thumbnails: a grid in the picture's place, a strip along the bottom.
    QAction* ThumbnailGrid1;
    QAction* ThumbnailStrip1;
    // The file list's order: a key, rising or falling.
    QMenu* Sort1;
    QAction* SortByName1;
    QAction* SortByDateTaken1;
    QAction* SortByModified1;
    QAction* SortBySize1;
    QAction* SortDescending1;
    // The details of the shown file beside the picture, the slideshow and the print preview.
    QAction* Details1;
    QAction* Slideshow1;
    QMenu* SlideshowOptions1;
    QActionGroup* SlideshowIntervals1;
    QAction* SlideshowLoop1;
    QAction* SlideshowShuffle1;
    QAction* PrintPreview1;
    TDetailsPanel* DetailsPanel1 = nullptr;
    TSlideshowControl& Slideshows() const { return *FSlideshows; }
    // The placement of the next print and preview, as the preview last chose it.
    TPrintOptions& PrintOptions() { return FPrintOptions; }
    void SetDetailsPanel(bool on);
    TThumbnailView* Grid1 = nullptr;
    TThumbnailView* Strip1 = nullptr;
    TThumbnailService& Thumbnails() const { return *FThumbnails; }
    // The grid in place of the picture; leaving it shows the picture selected in it, unless
    // told that another is about to be shown.
    void SetThumbnailGrid(bool on, bool showSelection = true);
    bool GridShown() const;
    void SetThumbnailStrip(bool on);
    bool StripWanted() const { return FStripWanted; }
    TViewController* View() const { return FView; }
    TNavigator& Navigator() const { return *FNavigator; }
    TDecodeService& Decoder() const { return *FDecoder; }
    // The picture shown, its file and its decode.
    TShownPicture& Shown() const { return Image1->Model(); }

    // Opens a picture file: moves the lists to its folder and selects it, which shows it.
    void OpenFile(const QString& path);
    // Opens a file as OpenFile does, or browses a folder; for a path that cannot be opened the
    // status bar says why.
    void OpenPath(const QString& path);
    void SetFullScreen(bool on);
    // The very first run, opened with a picture: the window takes most of the screen, centred,
    // and fits the picture, in place of the designed size, which would show its top-left corner.
    void SuitFirstRunToPicture();

    // The user's choices: applied to the window, read back from it, and kept in a store that is
    // written when they change and when the window closes (without a store nothing is kept).
    void ApplySettings(const TViewerSettings& settings);
    TViewerSettings CurrentSettings() const;
    void SetSettingsStore(std::unique_ptr<QSettings> store);
    void SaveSettings();

    void FileListBox1DblClick(QObject* Sender);
    void SetJPEGOptions(QObject* Sender);
    void FormCreate(QObject* Sender);
    void ProgressUpdate(TObject* Sender, TProgressStage Stage, uint8_t PercentDone, bool RedrawNow, const TRect& R,
        const QString& Msg);
    void Open1Click(QObject* Sender);
    void Print1Click(QObject* Sender);
    void PrinterSetup1Click(QObject* Sender);
    void Exit1Click(QObject* Sender);
    void PrintPreview1Click(QObject* Sender);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void LoadPicture(const QString& FileName);
    void ShowFile(const QString& path);
    void CreateComponents();
    void CreateViewComponents();
    QAction* AddMenuItem(const QString& caption, const QKeySequence& shortcut, void (TForm1::*handler)(QObject*));
    QAction* AddViewItem(const QString& caption, const QList<QKeySequence>& shortcuts, std::function<void()> handler);
    void StripClicked(QObject* sender);
    void DisplayOptionsChanged();
    TDecodeOptions StripOptions() const;
    void UpdateStatus();
    void CreateThumbnailComponents();
    void ListThumbnails();
    void CreateSortMenu();
    void CreatePictureItems();
    void CreateEditMenu();
    void SortChanged();
    void FilesChangedOnDisk(const QStringList& paths);
    void FollowSelection(QObject* sender);
    void UpdatePictureArea(bool fullScreen);
    bool GridKeepsKey(const QKeyEvent& key) const;
    void DescribeGridSelection(TStatusInfo& info) const;
    void CreateDetailsComponents();
    void SlideshowOptionsChanged();

    std::unique_ptr<QSettings> FSettings;
    TDecodeService* FDecoder = nullptr;
    TViewController* FView = nullptr;
    std::unique_ptr<TNavigator> FNavigator;
    TThumbnailService* FThumbnails = nullptr;
    bool FStripWanted = false;
    bool FDetailsWanted = false;
    int FDetailsWidth = 280;
    TSlideshowControl* FSlideshows = nullptr;
    TPrintOptions FPrintOptions;
    struct {
        TViewMode Mode = vmNatural;
        double Zoom = 1;
        bool Maximized = false;
    } FBeforeFullScreen;
};

// The window's icon, from the desktop's theme when it has one.
QIcon ApplicationIcon();
