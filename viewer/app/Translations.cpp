// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace {

// Qt's names of the keys the program binds that its catalogues give as the keys' own names, as
// the keys are labelled (Esc, Enter, Space, Backspace, Page Down): Qt's Turkish names read as
// words that name no key ("Dönüş", "Boşluk", "Geri sil", "Sayfa aşağı"), and its Turkish Esc is
// the word of the menu's exit item. Qt asks the program's catalogue first, as it is installed
// last.
[[maybe_unused]] const char* const KeyNames[] = {
    QT_TRANSLATE_NOOP("QShortcut", "Esc"),
    QT_TRANSLATE_NOOP("QShortcut", "Return"),
    QT_TRANSLATE_NOOP("QShortcut", "Enter"),
    QT_TRANSLATE_NOOP("QShortcut", "Space"),
    QT_TRANSLATE_NOOP("QShortcut", "Backspace"),
    QT_TRANSLATE_NOOP("QShortcut", "Del"),
    QT_TRANSLATE_NOOP("QShortcut", "PgUp"),
    QT_TRANSLATE_NOOP("QShortcut", "PgDown"),
};

} // namespace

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
