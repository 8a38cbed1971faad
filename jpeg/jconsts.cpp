// SPDX-License-Identifier: GPL-2.0-or-later
#include "jconsts.h"

#include <QCoreApplication>

namespace {

// The translation context; written as jconsts::tr("..."), a text is seen by lupdate.
struct jconsts {
    Q_DECLARE_TR_FUNCTIONS(jconsts)
};

} // namespace

QString sJPEGError() { return jconsts::tr("JPEG error #%d"); }
QString sChangeJPEGSize() { return jconsts::tr("Cannot change the size of a JPEG image"); }
QString sJPEGImageFile() { return jconsts::tr("JPEG Image File"); }
