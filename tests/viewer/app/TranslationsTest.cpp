// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Translations.h"
#include "Consts.h"
#include "JPEGImage.h"
#include "jconsts.h"
#include "window/Form1.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// The access key of a menu text: the letter after a single '&'.
QChar AccessKey(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] != u'&')
            return text[i + 1].toLower();
        ++i;
    }
    return QChar();
}

} // namespace

// The user's locale picks the catalogue; the window's menu and the messages of the platform and
// JPEG layers (the library's messages too) follow it, and a C locale shows the texts as written
// in the code.
TEST(Translations, TheLocaleChoosesTheCatalogue)
{
    struct Case {
        const char* Locale;
        const char* Catalogue;
        const char* FileMenu;
        const char* ExitItem;
        const char* OpenError;
        const char* JpegError;
        const char* NotAJpeg;
    };
    const char* const notAJpeg = "Not a JPEG file: starts with 0x42 0x4d";
    const Case cases[] = {
        { "tr_TR", "tr", "&Dosya", "Çı&kış", "%s dosyası açılamıyor", "JPEG hatası #%d",
            "JPEG dosyası değil: 0x42 0x4d ile başlıyor" },
        { "en_US", "en", "&File", "E&xit", "Cannot open file %s", "JPEG error #%d", notAJpeg },
        { "de_DE", "en", "&File", "E&xit", "Cannot open file %s", "JPEG error #%d", notAJpeg },
        { "C", "", "&Dosya", "Çı&kış", "Cannot open file %s", "JPEG error #%d", notAJpeg },
        { "POSIX", "", "&Dosya", "Çı&kış", "Cannot open file %s", "JPEG error #%d", notAJpeg },
    };
    // The library's message for a file that starts as a bitmap does.
    const TJPEGMessage bitmapBytes = [] {
        TMemoryStream bytes;
        bytes.WriteBuffer("BM", 2);
        bytes.SetPosition(0);
        try {
            TJPEGImage().ReadFromStream(bytes);
        } catch (const EJPEG& e) {
            return e.LibraryMessage();
        }
        return TJPEGMessage {};
    }();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString savedFolder = QDir::currentPath();
    QDir::setCurrent(folder.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Locale);
        const TTranslations translations { QLocale(QString::fromLatin1(c.Locale)) };
        EXPECT_EQ(translations.Catalogue(), QString::fromLatin1(c.Catalogue));
        EXPECT_EQ(SFOpenError(), QString::fromUtf8(c.OpenError));
        EXPECT_EQ(sJPEGError(), QString::fromUtf8(c.JpegError));
        EXPECT_EQ(JPEGMessageText(bitmapBytes), QString::fromUtf8(c.NotAJpeg));

        TForm1 form;
        EXPECT_EQ(form.File1->title(), QString::fromUtf8(c.FileMenu));
        EXPECT_EQ(form.Exit1->text(), QString::fromUtf8(c.ExitItem));
        // The cancel item's key reads as the key, never like the menu's exit item.
        EXPECT_EQ(form.Command("view.cancel")->shortcut().toString(QKeySequence::NativeText), "Esc");
        // Each item of the menu has an access key; the English ones are all different. (The
        // texts of the code give "&Aç..." and "Yazıcı &Ayarları" the same key, and the Turkish
        // catalogue keeps those texts as they are.)
        QSet<QChar> keys;
        for (const QAction* item : form.File1->actions()) {
            if (item->isSeparator())
                continue;
            const QChar key = AccessKey(item->text());
            EXPECT_FALSE(key.isNull()) << item->text().toStdString();
            if (translations.Catalogue() == QLatin1String("en")) {
                EXPECT_FALSE(keys.contains(key)) << item->text().toStdString();
            }
            keys.insert(key);
        }
    }
    QDir::setCurrent(savedFolder);
    EXPECT_EQ(SFOpenError(), QStringLiteral("Cannot open file %s")) << "a translator outlived its scope";
}

// Qt's own dialogs speak the user's language too, while the translations are installed.
TEST(Translations, QtsOwnTextsFollowTheLocale)
{
    const auto cancelText = [] {
        QDialogButtonBox box(QDialogButtonBox::Cancel);
        return box.button(QDialogButtonBox::Cancel)->text();
    };
    {
        const TTranslations translations { QLocale(QLocale::Turkish, QLocale::Turkey) };
        EXPECT_TRUE(translations.QtCatalogueLoaded());
        EXPECT_EQ(cancelText(), QStringLiteral("İptal"));
    }
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));
    const TTranslations none { QLocale::c() };
    EXPECT_FALSE(none.QtCatalogueLoaded());
    EXPECT_EQ(cancelText(), QStringLiteral("Cancel"));
}

// Every text of both catalogues is translated, and a translation keeps its source's
// placeholders (which Format and QString::arg fill) and its access key.
TEST(Translations, CataloguesAreCompleteAndKeepPlaceholders)
{
    static const QRegularExpression placeholder(QStringLiteral("%(\\d+:)?[sduxSDUX]|%\\d+|%n"));
    const auto placeholders = [](const QString& text) {
        QStringList found;
        for (const QRegularExpressionMatch& m : placeholder.globalMatch(text))
            found << m.captured();
        found.sort();
        return found;
    };
    for (const char* language : { "tr", "en" }) {
        SCOPED_TRACE(language);
        QFile file(QStringLiteral(PROJECT_SOURCE_DIR "/translations/zarvenko_%1.ts").arg(QLatin1String(language)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QString context, source;
        int messages = 0;
        // A translation is its text, or for a text with a count (%n) each of its plural forms.
        bool unfinished = false;
        QString text;
        QStringList forms;
        const auto check = [&](const QString& translation) {
            SCOPED_TRACE((context + QStringLiteral(": ") + source).toStdString());
            EXPECT_FALSE(unfinished || translation.isEmpty());
            EXPECT_EQ(placeholders(translation), placeholders(source));
            EXPECT_EQ(AccessKey(translation).isNull(), AccessKey(source).isNull());
        };
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::Characters) {
                text += xml.text();
            } else if (token == QXmlStreamReader::EndElement && xml.name() == u"translation") {
                ++messages;
                if (forms.isEmpty())
                    check(text);
                for (const QString& form : std::as_const(forms))
                    check(form);
            } else if (token != QXmlStreamReader::StartElement) {
                continue;
            } else if (xml.name() == u"name") {
                context = xml.readElementText();
            } else if (xml.name() == u"source") {
                source = xml.readElementText();
            } else if (xml.name() == u"translation") {
                unfinished = xml.attributes().value(QStringLiteral("type")) == QStringLiteral("unfinished");
                text.clear();
                forms.clear();
            } else if (xml.name() == u"numerusform") {
                forms.append(xml.readElementText());
            }
        }
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        EXPECT_GT(messages, 0);
    }
}

// The window's icon is the program's own, built in, whether or not it is installed.
TEST(ApplicationIcon, IsTheProgramsOwnIcon)
{
    const QIcon icon = ApplicationIcon();
    ASSERT_FALSE(icon.isNull());
    for (int size : { 16, 32, 256 }) {
        SCOPED_TRACE(size);
        const QImage image = icon.pixmap(size, size).toImage();
        ASSERT_EQ(image.size(), QSize(size, size));
        // Transparent corners around an opaque tile.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255);
    }
}
