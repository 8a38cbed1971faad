// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The root of the class tree: run-time class names and the assignment protocol that the
// graphic classes share (copying from a source, or asking the source to copy itself out).

#include <QString>

// A small run-time class descriptor: a name and the parent class, so that a registry can
// ask whether a class is another class or derives from it.
struct TClassInfo {
    const char* Name;
    const TClassInfo* Parent;

    bool InheritsFrom(const TClassInfo& other) const
    {
        for (const TClassInfo* c = this; c; c = c->Parent)
            if (c == &other)
                return true;
        return false;
    }
};

class TObject {
public:
    virtual ~TObject() = default;
    static const TClassInfo& StaticClassInfo();
    virtual const TClassInfo& ClassInfo() const { return StaticClassInfo(); }
    QString ClassName() const { return QString::fromLatin1(ClassInfo().Name); }
    bool InheritsFrom(const TClassInfo& other) const { return ClassInfo().InheritsFrom(other); }
};

class TPersistent : public TObject {
public:
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // Copies the source into this object. The base asks the source to copy itself into
    // this object and fails with EConvertError when it cannot (or when there is no source).
    virtual void CopyFrom(const TPersistent* source);

protected:
    // Copies this object into the destination; the base fails with EConvertError.
    virtual void CopyTo(TPersistent* destination) const;
    // Raises EConvertError "Cannot assign a <source> to a <this class>".
    [[noreturn]] void AssignError(const TPersistent* source) const;

    friend class TPersistentAccess;
};

// Lets a class call CopyTo on another object (the protected slot of another instance).
class TPersistentAccess {
public:
    static void CopyTo(const TPersistent& source, TPersistent* destination) { source.CopyTo(destination); }
};

// Declares the class descriptor of a class derived from a TObject class.
#define DECLARE_CLASS_INFO()                                               \
public:                                                                    \
    static const TClassInfo& StaticClassInfo();                            \
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

#define DEFINE_CLASS_INFO(Class, ParentClass)                              \
    const TClassInfo& Class::StaticClassInfo()                             \
    {                                                                      \
        static const TClassInfo info { #Class, &ParentClass::StaticClassInfo() }; \
        return info;                                                       \
    }
