// SPDX-License-Identifier: GPL-2.0-or-later
#include "help/AboutBox.h"

#include "app/Application.h"
#include "color/ColorManagement.h"
#include "JPEGImage.h"
#include "Libraries.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

QList<TLibraryVersion> Libraries()
{
    QList<TLibraryVersion> libraries = PlatformLibraries();
    libraries.append(JPEGLibrary());
    libraries.append(ColorLibrary());
    return libraries;
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent)
    , FText(new QLabel(this))
{
    setWindowTitle(tr("About %1").arg(ApplicationTitle()));
    QString rows;
    for (const TLibraryVersion& library : Libraries())
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>").arg(library.Name.toHtmlEscaped(), library.Version.toHtmlEscaped());
    FText->setTextFormat(Qt::RichText);
    FText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    FText->setOpenExternalLinks(true);
    FText->setText(QStringLiteral("<h3>%1</h3><p>%2</p><p>%3</p><p>%4</p><table cellpadding=\"2\">%5</table>")
                       .arg(ApplicationTitle().toHtmlEscaped(),
                           tr("Version %1").arg(QStringLiteral(ZARVENKO_VERSION)).toHtmlEscaped(),
                           tr("A picture viewer. Free software under the "
                              "<a href=\"https://www.gnu.org/licenses/old-licenses/gpl-2.0.html\">GNU General Public "
                              "License, version 2 or later</a>."),
                           tr("Built on these libraries:").toHtmlEscaped(), rows));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FText);
    layout->addWidget(buttons);
}

QString TAboutBox::Text() const
{
    QTextDocument document;
    document.setHtml(FText->text());
    return document.toPlainText();
}
