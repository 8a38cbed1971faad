// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Printing the shown picture on a page, as the options place it (by default fitted to the
// printable area from its top-left corner), once for each copy the printer cannot make itself;
// and the print preview, which draws exactly what a print draws. A JPEG prints as the window
// shows it (upright, in the display's colours) from the image's bitmap at its own scale; when
// the image has none yet, the decode service decodes it first, off the window's thread, its
// progress in the caption as the image's own, and the page is printed (or the preview shown)
// when it comes (not at all when the decode fails or is cancelled, or another picture is shown
// meanwhile). Other pictures are drawn by their graphic, except those of the formats read a page
// at a time, which print the page or frame shown, as shown.
//
// Before a dialog of the printer shows, the printer is suited to the picture: the page turned to
// the picture's shape (a picture wider than high on a landscape page) unless the user chose an
// orientation (print/Printer.h), and the job named after the picture's file, which names the PDF
// file the print dialog offers; a print to a file goes to that name in the folder chosen last.
// The window's thread.

#include "print/PrintLayout.h"

class QPrinter;
class QWidget;
class TShownPicture;

void PrintPicture(TShownPicture& shown, QPrinter& printer, const TPrintOptions& options = {});

void SuitPrinterToPicture(const TShownPicture& shown, QPrinter& printer);
// The print dialog and the printer-setup dialog of print/Printer.h, the printer suited to the
// picture first.
bool ExecPrintDialog(QWidget* parent, const TShownPicture& shown);
bool ExecPrinterSetupDialog(QWidget* parent, const TShownPicture& shown);

// Qt's print preview of the picture with the options, which the user may change in its tool
// bar (the sizing, the percentage, the placement, the copies); printing from it prints what it
// shows. The options chosen stay in `options`, which must outlive the preview.
void PreviewPicture(TShownPicture& shown, QPrinter& printer, TPrintOptions& options, QWidget* parent);
