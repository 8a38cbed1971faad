// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Not API: the part of TSvgImage that keeps a drawing to its own file. Qt SVG reads what a
// document names: the file of an <image> (any path the user can read, a named pipe that never
// answers) and the style sheet of an <?xml-stylesheet?> instruction; and Qt's image reader
// draws a drawing embedded as data by those same rules. A drawing from elsewhere must not carry
// the user's files into what is shown or into a thumbnail, nor hold the reader. Any thread.

#include <QByteArray>
#include <cstdint>

struct TSelfContainedSvg {
    QByteArray Document; // the document written anew; empty when it is not well-formed XML
    int LeftOut = 0;     // the references outside the file that were taken out
};

// The document without anything that refers outside it, written anew from its parse:
// - an <image> keeps only a picture embedded as data in a raster format (not a drawing), any
//   other goes; a <use> of anything but an element of this document goes;
// - any other reference to another file (an href that is not "#id", a url() in an attribute or a
//   style sheet that is not "url(#id)", "@import") is taken out (a url() becomes "none");
// - processing instructions (style sheets among them), the document type with its entity
//   declarations (internal entities are expanded first) and comments go; an entity that names
//   something outside the document is taken out.
// Links (<a href>) stay: they are not drawn from. What follows the root element is left out, as
// Qt SVG leaves it. A document whose new text would pass maxBytes (entities expanding past it)
// comes back empty with LeftOut -1.
TSelfContainedSvg SelfContainedSvg(const QByteArray& document, int64_t maxBytes);
