#pragma once
// Printing the shown picture on one page, fitted to the printable area. A JPEG prints as the
// window shows it (upright, in the display's colours) from the image's bitmap at its own scale;
// when the image has none yet, the decode service decodes it first, off the window's thread,
// its progress in the caption as the image's own, and the page is printed when it comes (not at
// all when the decode fails or is cancelled, or another picture is shown meanwhile). Other
// pictures are drawn by their graphic, except those of the formats read a page at a time, which
// print the page or frame shown, as shown. The window's thread.

class QPrinter;
class TShownPicture;

void PrintPicture(TShownPicture& shown, QPrinter& printer);
