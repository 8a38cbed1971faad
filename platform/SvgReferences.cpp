// SPDX-License-Identifier: GPL-2.0-or-later
#include "SvgReferences_p.h"

#include <QBuffer>
#include <QImageReader>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <optional>

namespace {

// The name without its namespace prefix: Qt SVG knows elements by their local names.
QStringView LocalName(QStringView qualified)
{
    const qsizetype colon = qualified.lastIndexOf(u':');
    return colon < 0 ? qualified : qualified.mid(colon + 1);
}

bool IsReference(QStringView attribute) { return LocalName(attribute) == u"href"; }

bool IsFragment(QStringView value) { return value.trimmed().startsWith(u'#'); }

// The picture embedded in a data: URL, written anew in base64 so that Qt decodes exactly the
// bytes looked at here; none when the URL is no data: URL or holds no raster picture. A drawing
// embedded so would be drawn by Qt's image reader, which follows its references.
std::optional<QString> EmbeddedRaster(QStringView url)
{
    const QStringView text = url.trimmed();
    if (!text.startsWith(u"data:", Qt::CaseInsensitive))
        return std::nullopt;
    const qsizetype comma = text.indexOf(u',');
    if (comma < 0)
        return std::nullopt;
    const QStringView meta = text.mid(5, comma - 5);
    QByteArray bytes = QByteArray::fromPercentEncoding(text.mid(comma + 1).toUtf8());
    if (meta.endsWith(u";base64", Qt::CaseInsensitive))
        bytes = QByteArray::fromBase64(bytes);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (format.isEmpty() || format == "svg" || format == "svgz")
        return std::nullopt;
    return QStringLiteral("data:image/%1;base64,").arg(QString::fromLatin1(format)) + QString::fromLatin1(bytes.toBase64());
}

// The text with every url() that does not name an element of the document turned into "none".
QString WithoutOutsideUrls(const QString& text, int& leftOut)
{
    if (!text.contains(QLatin1String("url("), Qt::CaseInsensitive))
        return text;
    static const QRegularExpression url(QStringLiteral(R"(url\(\s*(['"]?)([^'")]*)\1\s*\))"), QRegularExpression::CaseInsensitiveOption);
    QString result;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = url.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(text).mid(from, match.capturedStart() - from);
        if (IsFragment(match.capturedView(2))) {
            result += match.capturedView();
        } else {
            result += QLatin1String("none");
            ++leftOut;
        }
        from = match.capturedEnd();
    }
    result += QStringView(text).mid(from);
    return result;
}

// A style sheet without its imports of other style sheets.
QString WithoutImports(const QString& sheet, int& leftOut)
{
    static const QRegularExpression import(QStringLiteral(R"(@import\b[^;]*;?)"), QRegularExpression::CaseInsensitiveOption);
    QString result = sheet;
    leftOut += int(result.count(import));
    return result.remove(import);
}

class TRewriter {
public:
    TRewriter(const QByteArray& document, int64_t maxBytes)
        : FReader(document)
        , FWriter(&FResult.Document)
        , FMaxBytes(maxBytes)
    {
        FReader.setNamespaceProcessing(false);
    }

    TSelfContainedSvg Run()
    {
        while (!FReader.atEnd() && !FDone) {
            Step(FReader.readNext());
            if (FResult.Document.size() > FMaxBytes)
                return { QByteArray(), -1 };
        }
        if (FReader.hasError() || FDepth != 0)
            return {};
        return std::move(FResult);
    }

private:
    void Step(QXmlStreamReader::TokenType token)
    {
        switch (token) {
        case QXmlStreamReader::StartElement: Start(); break;
        case QXmlStreamReader::EndElement:
            FWriter.writeEndElement();
            if (FDepth == FStyleDepth)
                FStyleDepth = 0;
            FDone = --FDepth == 0;
            break;
        case QXmlStreamReader::Characters: Text(); break;
        // The reader expands the document's own entities and leaves those of other files
        // unread: a reference it reports is to an entity declared in another file.
        case QXmlStreamReader::EntityReference: ++FResult.LeftOut; break;
        case QXmlStreamReader::DTD:
            for (const QXmlStreamEntityDeclaration& entity : FReader.entityDeclarations())
                if (!entity.systemId().isEmpty() || !entity.publicId().isEmpty())
                    ++FResult.LeftOut;
            break;
        case QXmlStreamReader::ProcessingInstruction:
            if (FReader.processingInstructionTarget() == u"xml-stylesheet")
                ++FResult.LeftOut;
            break;
        default: break; // the document's start and end, comments
        }
    }

    void Start()
    {
        const QString name = FReader.qualifiedName().toString();
        const QStringView local = LocalName(name);
        const QXmlStreamAttributes attributes = FReader.attributes();
        // The raster pictures embedded in an <image>, written anew.
        QList<std::pair<QString, QString>> embedded;
        bool outside = false;
        for (const QXmlStreamAttribute& attribute : attributes)
            if (IsReference(attribute.qualifiedName())) {
                if (local == u"image") {
                    const std::optional<QString> raster = EmbeddedRaster(attribute.value());
                    outside = outside || !raster;
                    if (raster)
                        embedded.append({ attribute.qualifiedName().toString(), *raster });
                } else if (local == u"use") {
                    outside = outside || !IsFragment(attribute.value());
                }
            }
        if (outside) {
            ++FResult.LeftOut;
            FReader.skipCurrentElement();
            return;
        }
        FWriter.writeStartElement(name);
        for (const QXmlStreamAttribute& attribute : attributes) {
            const QString attributeName = attribute.qualifiedName().toString();
            if (IsReference(attributeName) && local == u"image") {
                for (const auto& [key, value] : embedded)
                    if (key == attributeName)
                        FWriter.writeAttribute(attributeName, value);
            } else if (IsReference(attributeName) && local != u"a" && !IsFragment(attribute.value())) {
                ++FResult.LeftOut;
            } else {
                FWriter.writeAttribute(attributeName, WithoutOutsideUrls(attribute.value().toString(), FResult.LeftOut));
            }
        }
        ++FDepth;
        if (local == u"style")
            FStyleDepth = FDepth;
    }

    void Text()
    {
        QString text = FReader.text().toString();
        if (FStyleDepth != 0)
            text = WithoutOutsideUrls(WithoutImports(text, FResult.LeftOut), FResult.LeftOut);
        if (FReader.isCDATA())
            FWriter.writeCDATA(text);
        else
            FWriter.writeCharacters(text);
    }

    QXmlStreamReader FReader;
    TSelfContainedSvg FResult;
    QXmlStreamWriter FWriter;
    int64_t FMaxBytes;
    int FDepth = 0;
    int FStyleDepth = 0; // the depth of the <style> element the text is in; 0 outside one
    bool FDone = false;
};

} // namespace

TSelfContainedSvg SelfContainedSvg(const QByteArray& document, int64_t maxBytes) { return TRewriter(document, maxBytes).Run(); }
