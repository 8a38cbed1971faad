#pragma once
// TForm1: the main window. On the left the drive, folder and file lists; along the top the
// strip of decode options; the rest shows the picture in a scrolling area. The menu opens,
// prints, sets up the printer and ends the program.

#include "Dialogs.h"
#include "FileCtrls.h"
#include "Graphic.h"
#include "Image.h"
#include "StdCtrls.h"

#include <QMainWindow>

class QAction;
class QMenu;
class QMenuBar;
class QPageSetupDialog;
class QPrintDialog;
class QScrollArea;
class TDecodeService;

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
    QPageSetupDialog* PrinterSetupDialog1;
    QPrintDialog* PrintDialog1;
    QScrollArea* ScrollBox1;
    TImage* Image1;
    TSplitter* Splitter1;

    void FileListBox1DblClick(QObject* Sender);
    void SetJPEGOptions(QObject* Sender);
    void FormCreate(QObject* Sender);
    void ProgressUpdate(TObject* Sender, TProgressStage Stage, uint8_t PercentDone, bool RedrawNow, const TRect& R,
        const QString& Msg);
    void Open1Click(QObject* Sender);
    void Print1Click(QObject* Sender);
    void PrinterSetup1Click(QObject* Sender);
    void Exit1Click(QObject* Sender);

private:
    void LoadPicture(const QString& FileName);
    TDecodeService* FDecoder = nullptr;
    void CreateComponents();
    QAction* AddMenuItem(const QString& caption, const QKeySequence& shortcut, void (TForm1::*handler)(QObject*));
};

// The main window of the running program.
extern TForm1* Form1;

// The window's icon, from the desktop's theme when it has one.
QIcon ApplicationIcon();
