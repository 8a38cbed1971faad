// The program: the application object and its languages, the JPEG unit's start-up before any
// window, the main window and the message loop, then the shutdown in reverse order.

#include "Application.h"
#include "Form1.h"
#include "JPEGImage.h"
#include "Printer.h"
#include "Translations.h"

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    const TTranslations translations;
    application.setWindowIcon(ApplicationIcon());
    JPEGUnitStartup();
    int result = 0;
    {
        TForm1 form;
        Form1 = &form;
        form.show();
        result = application.exec();
        Form1 = nullptr;
    }
    FreePrinter();
    JPEGUnitShutdown();
    return result;
}
