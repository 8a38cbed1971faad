#include "jconsts.h"

#include <QCoreApplication>

static QString Tr(const char* text) { return QCoreApplication::translate("jconsts", text); }

QString sJPEGError() { return Tr("JPEG error #%d"); }
QString sChangeJPEGSize() { return Tr("Cannot change the size of a JPEG image"); }
QString sJPEGImageFile() { return Tr("JPEG Image File"); }
