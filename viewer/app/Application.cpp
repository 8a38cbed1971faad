// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Application.h"

#include "app/Errors.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QTimer>
#include <utility>

namespace {

std::function<void(const QString&)> ErrorBoxHook;
int PaintDepth = 0;

void ShowErrorBox(const QString& message)
{
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(), message, QMessageBox::Ok, QApplication::activeWindow());
    // A short message makes a narrow box, whose title bar cuts the application's name short:
    // the box is made wide enough for the title beside the window manager's buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        QFont titleFont = box.font();
        titleFont.setBold(true);
        const int width = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + 160;
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
            grid->columnCount());
    }
    box.exec();
}

void ShowError(const QString& message)
{
    if (ErrorBoxHook) {
        ErrorBoxHook(message);
        return;
    }
    // A modal box run from inside a paint would start a nested event loop while the window's
    // backing store is being painted; it waits until the paint is over.
    if (PaintDepth > 0)
        QTimer::singleShot(0, qApp, [message] { ShowErrorBox(message); });
    else
        ShowErrorBox(message);
}

} // namespace

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("zarvenko"));
    setApplicationVersion(QStringLiteral(ZARVENKO_VERSION));
    setDesktopFileName(QStringLiteral(APP_ID));
    InstallErrorBox();
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException(std::current_exception());
        return true;
    }
}

QString ApplicationTitle() { return QCoreApplication::translate("Application", "Zarvenko Tavlimo"); }

void InstallErrorBox()
{
    static bool installed = false;
    if (std::exchange(installed, true))
        return;
    AddMessageListener([](const TMessage& told) {
        if (told.Kind == TMessageKind::Error)
            ShowError(told.Text);
    });
}

void SetErrorBoxHook(std::function<void(const QString&)> hook)
{
    InstallErrorBox();
    ErrorBoxHook = std::move(hook);
}

TPaintScope::TPaintScope() { ++PaintDepth; }
TPaintScope::~TPaintScope() { --PaintDepth; }
