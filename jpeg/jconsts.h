// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The message texts of the JPEG code, translatable through Qt (context "jconsts").

#include <QString>

QString sJPEGError();          // "JPEG error #%d"
QString sChangeJPEGSize();     // "Cannot change the size of a JPEG image"
QString sJPEGImageFile();      // "JPEG Image File"
