// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// TForm1: the main window. On the left the drive, folder and file lists; along the top the
// strip of decode options; the rest shows the picture in a scrolling area. The menu opens,
// prints, sets up the printer and ends the program.
//
// Beyond that designed window it hosts the capabilities (THost): each brings rows of commands,
// which the window makes its menus, context menus and shortcut list from, and a slice of the
// settings, which the window reads at the start and writes when the capability says that it
// changed. The window's own rows are the file menu; its own slice is its place, its panels and
// the strip. The window's thread.

#include "app/Capability.h"
#include "app/Host.h"
#include "app/Settings.h"
#include "Graphic.h"
#include "view/ImageWidget.h"
#include "window/Dialogs.h"
#include "window/FileCtrls.h"
#include "window/StdCtrls.h"

#include <QMainWindow>
#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QScrollArea;
class TBrowseController;
class TCompareCommands;
class TCropCommands;
class TCullingCommands;
class TDecodeService;
class TDesktopCommands;
class TExportCommands;
class TDetailsCommands;
class TEditCommands;
class TFilterCommands;
class TFolderKeys;
class THelpCommands;
class TMenus;
class TPrintCommands;
struct TPrintOptions;
class TSlideshowControl;
class TStatusLine;
struct TStatusInfo;
class TViewCommands;
class TViewController;

class TForm1 : public QMainWindow, public THost, public TCapability {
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

    // Beyond the designed window: a splitter beside the left panel and the status bar.
    TEdgeSplitter* Splitter2;
    std::unique_ptr<TStatusLine> StatusLine1;

    // The commands of every capability: a row's action, a menu by its id.
    TCommandTable& Commands() const { return *FCommands; }
    QAction* Command(const QString& id) const;
    QMenu* Menu(const QString& id) const;
    // The capabilities the window hosts.
    TBrowseController& Browse() const { return *FBrowse; }
    TViewCommands& ViewCommands() const { return *FViewCommands; }
    TEditCommands& Edits() const { return *FEdits; }
    TCropCommands& Crop() const { return *FCrop; }
    TSlideshowControl& Slideshows() const { return *FSlideshows; }
    TDetailsCommands& Details() const { return *FDetails; }
    TCompareCommands& Compare() const { return *FCompare; }
    TCullingCommands& Culling() const { return *FCulling; }
    TFilterCommands& Filters() const { return *FFilters; }
    TFolderKeys& FolderKeys() const { return *FFolderKeys; }
    THelpCommands& Help() const { return *FHelp; }
    TDesktopCommands& Desktop() const { return *FDesktop; }
    TExportCommands& Exports() const { return *FExports; }
    TViewController* View() const;
    // The placement of the next print and preview, as the preview last chose it.
    TPrintOptions& PrintOptions();

    // The very first run, opened with a picture: the window takes most of the screen, centred,
    // and fits the picture, in place of the designed size, which would show its top-left corner.
    void SuitFirstRunToPicture();

    // The user's choices: every capability's slice read from the store (the window's own first,
    // full screen last), and the store the slices are written to when they change and when the
    // window closes (without a store nothing is kept).
    void ApplySettings(const QSettings& store);
    void SetSettingsStore(std::unique_ptr<QSettings> store);

    // THost
    TShownPicture& Shown() override;
    TDecodeService& Decoder() override { return *FDecoder; }
    TBrowsing& Browsing() override;
    // Moves the lists to its folder and selects it, which shows it.
    void OpenFile(const QString& path) override;
    // A file that cannot be read raises: the error box says why, and so does the status bar.
    void ShowFile(const QString& path) override;
    void PictureReplaced() override { SetJPEGOptions(this); }
    bool IsFullScreen() const override { return isFullScreen(); }
    void SetFullScreen(bool on) override;
    void StateChanged() override { UpdateStatus(); }
    void SettingsChanged(const TCapability& capability) override { FSettings.Changed(capability); }
    QMainWindow& Window() override { return *this; }
    TPictureStandIn* StandIn() override { return FStandIn; }
    void SetStandIn(TPictureStandIn* standIn) override;

    // TCapability: the file menu, and the window's own slice of the settings.
    TCommandRows Rows() override;
    void ReadSettings(const QSettings& store) override;
    void WriteSettings(QSettings& store) const override;

    void FileListBox1DblClick(QObject* Sender);
    void SetJPEGOptions(QObject* Sender);
    void FormCreate(QObject* Sender);
    void ProgressUpdate(TObject* Sender, TProgressStage Stage, uint8_t PercentDone, bool RedrawNow, const TRect& R,
        const QString& Msg);
    void Open1Click(QObject* Sender);
    void Print1Click(QObject* Sender);
    void PrinterSetup1Click(QObject* Sender);
    void Exit1Click(QObject* Sender);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Whether the picture shown gave way to the file.
    bool LoadPicture(const QString& FileName);
    void CreateComponents();
    void CreateCapabilities();
    void CreateMenus();
    void StripClicked(QObject* sender);
    TDecodeOptions StripOptions() const;
    void UpdateStatus();
    void FilesChangedOnDisk(const QStringList& paths);
    // The picture area, or the view that stands in for it.
    QWidget& PictureArea() const;

    // The model of the shown picture outlives the image control that shows it.
    std::unique_ptr<TShownPicture> FShown;
    TDecodeService* FDecoder = nullptr;
    TSettingsStore FSettings;
    TCommandTable* FCommands = nullptr;
    std::unique_ptr<TMenus> FMenus;
    std::unique_ptr<TBrowseController> FBrowse;
    std::unique_ptr<TViewCommands> FViewCommands;
    std::unique_ptr<TEditCommands> FEdits;
    std::unique_ptr<TCropCommands> FCrop;
    std::unique_ptr<TSlideshowControl> FSlideshows;
    std::unique_ptr<TDetailsCommands> FDetails;
    std::unique_ptr<TCullingCommands> FCulling;
    std::unique_ptr<TFilterCommands> FFilters;
    std::unique_ptr<TFolderKeys> FFolderKeys;
    std::unique_ptr<TPrintCommands> FPrint;
    std::unique_ptr<THelpCommands> FHelp;
    std::unique_ptr<TDesktopCommands> FDesktop;
    std::unique_ptr<TExportCommands> FExports;
    std::unique_ptr<TCompareCommands> FCompare;
    TPictureStandIn* FStandIn = nullptr;
    bool FMaximizedBeforeFullScreen = false;
};

// The window's icon, from the desktop's theme when it has one.
QIcon ApplicationIcon();
