// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Translations.h"
#include "Consts.h"
#include "details/PictureDetails.h"
#include "help/HelpCommands.h"
#include "help/ShortcutsWindow.h"
#include "JPEGImage.h"
#include "jconsts.h"
#include "window/Form1.h"
#include "window/StatusLine.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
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

// The default locale of numbers for its lifetime.
class LocaleGuard {
public:
    explicit LocaleGuard(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleGuard() { QLocale::setDefault(FSaved); }
    LocaleGuard(const LocaleGuard&) = delete;
    LocaleGuard& operator=(const LocaleGuard&) = delete;

private:
    QLocale FSaved;
};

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

// In Turkish the numbers read the Turkish way, the percent sign before them ("%29,4"); the zoom
// is "Yakınlaştırma"; and the keys read as their own names (Qt's Turkish names read as words:
// "Alt+Dönüş", "Boşluk", "Geri sil", "Ctrl+Sayfa aşağı"), in the menus and the shortcut window.
TEST(Translations, TurkishNumbersPercentagesAndKeysReadTheTurkishWay)
{
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    const TTranslations translations { turkish };
    const LocaleGuard locale(turkish);

    TPictureDetails details;
    details.Path = QStringLiteral("/tmp/picture.png");
    const QList<TDetailGroup> groups = DetailGroups(details, { QSize(400, 300), QSize(400, 300), 0.294, orNormal, false });
    ASSERT_GE(groups.size(), 2);
    const QStringList picture = [&] {
        QStringList fields;
        for (const TDetailField& field : groups[1].Fields)
            fields << field.Label + QStringLiteral(": ") + field.Value;
        return fields;
    }();
    EXPECT_TRUE(picture.contains(QString::fromUtf8("Yakınlaştırma: %29,4"))) << picture.join(u'|').toStdString();

    QStatusBar bar;
    TStatusLine line(bar);
    TStatusInfo info;
    info.FileName = QStringLiteral("picture.png");
    info.FullSize = QSize(4000, 3000);
    info.Zoom = 0.05;
    info.Decoding = true;
    info.Percent = 45;
    line.Show(info);
    EXPECT_EQ(line.Texts().Zoom, QStringLiteral("%5,0"));
    EXPECT_EQ(bar.findChild<QProgressBar*>()->text(), QStringLiteral("%45"));

    TForm1 form;
    const struct {
        const char* Command;
        const char* Keys;
    } keys[] = {
        { "details.panel", "Alt+Enter" },
        { "view.next", "Space, Page Down" },
        { "view.previous", "Backspace, Page Up" },
        { "view.nextPage", "Ctrl+Page Down" },
        { "edit.delete", "Shift+Del" },
        { "view.cancel", "Esc" },
    };
    form.Help().ShowShortcuts();
    const QTreeWidget& list = form.Help().Shortcuts()->List();
    for (const auto& k : keys) {
        SCOPED_TRACE(k.Command);
        const QAction* action = form.Command(QString::fromLatin1(k.Command));
        EXPECT_EQ(action->shortcut().toString(QKeySequence::NativeText), QString::fromLatin1(k.Keys).section(u',', 0, 0));
        const QList<QTreeWidgetItem*> rows = list.findItems(PlainMenuText(action->text()), Qt::MatchExactly);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0]->text(1), QString::fromLatin1(k.Keys)) << "each key once, though Return and Enter read alike";
    }
    form.Help().Shortcuts()->close();
}
