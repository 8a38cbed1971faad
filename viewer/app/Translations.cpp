// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

QString CatalogueFor(const QLocale& locale)
{
    if (locale.language() == QLocale::C)
        return QString();
    for (const QString& name : locale.uiLanguages()) {
        const QLocale::Language language = QLocale(name).language();
        if (language == QLocale::Turkish)
            return QStringLiteral("tr");
        if (language == QLocale::English)
            return QStringLiteral("en");
    }
    return QStringLiteral("en");
}

TTranslations::TTranslations(const QLocale& locale)
    : FCatalogue(CatalogueFor(locale))
{
    if (FCatalogue.isEmpty())
        return;
    // Qt's catalogues are a separate package; without them Qt's texts stay in English.
    FQtLoaded = FQt.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        && QCoreApplication::installTranslator(&FQt);
    // The program's catalogues are built in as resources (":/i18n/zarvenko_<language>.qm").
    FProgramLoaded = FProgram.load(QStringLiteral(":/i18n/zarvenko_") + FCatalogue)
        && QCoreApplication::installTranslator(&FProgram);
    if (!FProgramLoaded)
        FCatalogue.clear();
}

TTranslations::~TTranslations()
{
    if (FProgramLoaded)
        QCoreApplication::removeTranslator(&FProgram);
    if (FQtLoaded)
        QCoreApplication::removeTranslator(&FQt);
}
