// SPDX-License-Identifier: GPL-2.0-or-later
#include "window/StatusLine.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QStatusBar>

QString TStatusLine::SizeText(QSize size) { return tr("%1 × %2").arg(size.width()).arg(size.height()); }

TStatusLine::TStatusLine(QStatusBar& bar)
    : FBar(bar)
    , FName(new QLabel(&bar))
    , FPosition(new QLabel(&bar))
    , FSize(new QLabel(&bar))
    , FZoom(new QLabel(&bar))
    , FColour(new QLabel(&bar))
    , FFileSize(new QLabel(&bar))
    , FSequence(new QLabel(&bar))
    , FProgress(new QProgressBar(&bar))
    , FMessage(new QLabel(&bar))
{
    FName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FProgress->setRange(0, 100);
    FProgress->setMaximumWidth(120);
    FProgress->setTextVisible(true);
    FProgress->hide();
    FBar.addWidget(FName, 1);
    FBar.addWidget(FMessage, 2);
    for (QWidget* field : { static_cast<QWidget*>(FProgress), static_cast<QWidget*>(FColour),
             static_cast<QWidget*>(FPosition), static_cast<QWidget*>(FSize), static_cast<QWidget*>(FSequence),
             static_cast<QWidget*>(FZoom),
             static_cast<QWidget*>(FFileSize) })
        FBar.addPermanentWidget(field);
}

void TStatusLine::Show(const TStatusInfo& info)
{
    FName->setText(info.Modified ? tr("%1 (not saved)").arg(info.FileName) : info.FileName);
    FPosition->setText(info.Position > 0 ? tr("%1 / %2").arg(info.Position).arg(info.Count) : QString());
    QString size;
    if (!info.FullSize.isEmpty()) {
        size = SizeText(info.FullSize);
        if (!info.DecodedSize.isEmpty() && info.DecodedSize != info.FullSize)
            size = tr("%1 (decoded %2)").arg(size, SizeText(info.DecodedSize));
    }
    FSize->setText(size);
    FZoom->setText(info.Zoom > 0 ? tr("%1%").arg(QLocale().toString(info.Zoom * 100, 'f', info.Zoom < 0.1 ? 1 : 0)) : QString());
    QStringList colour { info.Orientation == orNormal ? QString() : info.Orientation.Text(), info.Profile };
    colour.removeAll(QString());
    FColour->setText(colour.join(QStringLiteral(" · ")));
    FFileSize->setText(info.FileBytes >= 0 ? QLocale().formattedDataSize(info.FileBytes) : QString());
    FSequence->setText(info.Pages > 1 ? tr("page %1 / %2").arg(info.Page).arg(info.Pages)
            : info.Frames > 1         ? tr("frame %1 / %2").arg(info.Frame).arg(info.Frames)
                                      : QString());
    // An empty field would still take its room between its neighbours.
    FSequence->setVisible(!FSequence->text().isEmpty());
    FProgress->setVisible(info.Decoding);
    FProgress->setValue(info.Percent);
    FMessage->setText(info.Message);
}

TStatusTexts TStatusLine::Texts() const
{
    return { FName->text(), FPosition->text(), FSize->text(), FZoom->text(), FFileSize->text(), FColour->text(),
        FMessage->text(), FSequence->text() };
}
