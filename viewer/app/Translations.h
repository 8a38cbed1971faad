// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The program's languages. Qt's own texts (the standard dialogs and buttons) come from Qt's
// catalogues in the user's language; the program's own texts from a catalogue built into the
// program: Turkish for a Turkish user, English for every other language. A C or POSIX locale
// gets no catalogue, so it shows the texts exactly as they are written in the code.

#include <QLocale>
#include <QString>
#include <QTranslator>

// The program's catalogue for a locale: "tr", "en", or empty for the texts of the code. The
// user's list of languages is read in order; the first Turkish or English one decides.
QString CatalogueFor(const QLocale& locale);

// Installs Qt's and the program's translators for the locale into the running application and
// removes them again when it goes, so a test can switch languages within its own scope.
class TTranslations {
public:
    explicit TTranslations(const QLocale& locale = QLocale());
    ~TTranslations();
    TTranslations(const TTranslations&) = delete;
    TTranslations& operator=(const TTranslations&) = delete;

    // The program's catalogue in use, as CatalogueFor gives it; empty when none is.
    QString Catalogue() const { return FCatalogue; }
    // Whether a catalogue of Qt's own texts was found for the locale.
    bool QtCatalogueLoaded() const { return FQtLoaded; }

private:
    QTranslator FQt;
    QTranslator FProgram;
    QString FCatalogue;
    bool FQtLoaded = false;
    bool FProgramLoaded = false;
};
