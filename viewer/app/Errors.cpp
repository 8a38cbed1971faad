// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Errors.h"

#include "Consts.h"
#include "Exceptions.h"
#include "JPEGImage.h"
#include "JPEGMessages.h"

#include <QCoreApplication>
#include <new>

QString ExceptionMessage(std::exception_ptr exception)
{
    try {
        std::rethrow_exception(exception);
    } catch (const EAbort&) {
        return QString();
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::bad_alloc&) {
        return SOutOfMemory();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QCoreApplication::translate("Application", "Unknown error");
    }
}

QString DescribedMessage(std::exception_ptr exception)
{
    const QString message = ExceptionMessage(exception);
    try {
        std::rethrow_exception(exception);
    } catch (const EJPEG& e) {
        if (e.Code() != 0)
            return QStringLiteral("%1: %2").arg(message, JPEGMessageText(e.LibraryMessage()));
    } catch (...) {
    }
    return message;
}

bool IsQuiet(std::exception_ptr exception)
{
    try {
        std::rethrow_exception(exception);
    } catch (const EAbort&) {
        return true;
    } catch (...) {
        return false;
    }
}
