// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The platform's exception classes. Each carries its message; what() gives it in UTF-8.

#include <QByteArray>
#include <QString>
#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(QString message);
    const QString& Message() const { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

#define DECLARE_EXCEPTION(Name, Base)              \
    class Name : public Base {                     \
    public:                                        \
        using Base::Base;                          \
    };

// The quiet cancellation: handlers raise it to stop an operation without an error message.
class EAbort : public Exception {
public:
    EAbort();
    using Exception::Exception;
};

DECLARE_EXCEPTION(EInvalidGraphic, Exception)
DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception)
DECLARE_EXCEPTION(EConvertError, Exception)
DECLARE_EXCEPTION(EStreamError, Exception)
DECLARE_EXCEPTION(EReadError, EStreamError)
DECLARE_EXCEPTION(EWriteError, EStreamError)
DECLARE_EXCEPTION(EFOpenError, EStreamError)
DECLARE_EXCEPTION(EFCreateError, EStreamError)
DECLARE_EXCEPTION(EInvalidOp, Exception)
DECLARE_EXCEPTION(EZeroDivide, Exception)
DECLARE_EXCEPTION(ERangeError, Exception)

class EOutOfMemory : public Exception {
public:
    EOutOfMemory();
    using Exception::Exception;
};

#undef DECLARE_EXCEPTION
