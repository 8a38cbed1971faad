// SPDX-License-Identifier: GPL-2.0-or-later
#include "FakeFolders.h"

#include "Exceptions.h"

#include <condition_variable>
#include <mutex>

// Lets a test hold a folder listing at a chosen point: made-up entries leave a reader one by one,
// each after a wait at a shared gate. An opener looks the folder up and hands its entries to a
// reader, whose calls then block in Pass until Allow or Open changes the state and wakes them. The
// object, its openers and their readers share this one state, so an allowance is spent by
// whichever reader gets to it first. Mutex guards the fields.
struct TFakeFolders::TState {
    std::mutex Mutex;
    std::condition_variable Changed;
    QHash<QByteArray, QList<QPair<QByteArray, TEntryKind>>> Folders;
    int Allowed = 0;
    bool Open = false;
    int Given = 0;
    int Waiting = 0;

    // Waits at the gate for the next entry.
    void Pass()
    {
        // The wait gives up the lock only while it blocks, so Waiting() never counts a reader that
        // went straight through.
        std::unique_lock lock(Mutex);
        ++Waiting;
        Changed.wait(lock, [this] { return Open || Allowed > 0; });
        --Waiting;
        if (!Open)
            --Allowed;
        ++Given;
    }
};

namespace {

class TFakeReader : public TDirectoryReader {
public:
    TFakeReader(std::shared_ptr<TFakeFolders::TState> state, QList<QPair<QByteArray, TEntryKind>> entries)
        : FState(std::move(state))
        , FEntries(std::move(entries))
    {
    }
    bool Next(TFolderEntry& entry) override
    {
        // The gate comes before the check for the end, so the end takes a pass too: three files
        // need Allow(4) to finish, and Given() is then 4.
        FState->Pass();
        if (FNext >= FEntries.size())
            return false;
        entry.Name = FEntries[FNext].first;
        entry.Kind = FEntries[FNext].second;
        ++FNext;
        return true;
    }
    bool Buffered() const override { return false; }
    bool Stamp(QByteArrayView name, int64_t& size, int64_t& modified) override
    {
        // Stamps follow from the place in the folder and skip the gate: the third entry has size 3
        // and time 3000.
        for (qsizetype i = 0; i < FEntries.size(); ++i)
            if (FEntries[i].first == name) {
                size = i + 1;
                modified = 1000 * (i + 1);
                return true;
            }
        return false;
    }

private:
    std::shared_ptr<TFakeFolders::TState> FState;
    QList<QPair<QByteArray, TEntryKind>> FEntries;
    qsizetype FNext = 0;
};

// Another reader, held at the gate before it says its folder ended.
class THoldingReader : public TDirectoryReader {
public:
    THoldingReader(std::shared_ptr<TFakeFolders::TState> state, std::unique_ptr<TDirectoryReader> inner)
        : FState(std::move(state))
        , FInner(std::move(inner))
    {
    }
    bool Next(TFolderEntry& entry) override
    {
        // The inner reader's entries pass without a wait here; only its end is held.
        if (FInner->Next(entry))
            return true;
        FState->Pass();
        return false;
    }
    bool Buffered() const override { return false; }
    bool Stamp(QByteArrayView name, int64_t& size, int64_t& modified) override { return FInner->Stamp(name, size, modified); }

private:
    std::shared_ptr<TFakeFolders::TState> FState;
    std::unique_ptr<TDirectoryReader> FInner;
};

} // namespace

TDirectoryOpener TFakeFolders::HoldingTheEnd(TDirectoryOpener inner) const
{
    // Holds the state, not the object, so the opener still works after the object is gone.
    return [state = FState, inner = std::move(inner)](const QByteArray& path) -> std::unique_ptr<TDirectoryReader> {
        return std::make_unique<THoldingReader>(state, inner(path));
    };
}

int TFakeFolders::Waiting() const
{
    std::lock_guard lock(FState->Mutex);
    return FState->Waiting;
}

TFakeFolders::TFakeFolders()
    : FState(std::make_shared<TState>())
{
}

TFakeFolders::~TFakeFolders() { Open(); }

void TFakeFolders::Add(const QByteArray& folder, const QList<QPair<QByteArray, TEntryKind>>& entries)
{
    std::lock_guard lock(FState->Mutex);
    // Adding a folder again replaces its entries.
    FState->Folders.insert(folder, entries);
}

void TFakeFolders::AddFiles(const QByteArray& folder, const QList<QByteArray>& names)
{
    QList<QPair<QByteArray, TEntryKind>> entries;
    for (const QByteArray& name : names)
        entries.append({ name, TEntryKind::File });
    Add(folder, entries);
}

TDirectoryOpener TFakeFolders::Opener() const
{
    return [state = FState](const QByteArray& path) -> std::unique_ptr<TDirectoryReader> {
        QList<QPair<QByteArray, TEntryKind>> entries;
        {
            std::lock_guard lock(state->Mutex);
            const auto folder = state->Folders.constFind(path);
            if (folder == state->Folders.cend())
                throw EFOpenError(QStringLiteral("Cannot open the folder %1: No such file or directory").arg(QString::fromUtf8(path)));
            // The reader gets its own list, so it reads without the lock and a later Add doesn't
            // change it.
            entries = *folder;
        }
        return std::make_unique<TFakeReader>(state, entries);
    };
}

void TFakeFolders::Allow(int entries)
{
    {
        std::lock_guard lock(FState->Mutex);
        FState->Allowed += entries;
    }
    // One call may let several readers through, so all are woken to check again.
    FState->Changed.notify_all();
}

void TFakeFolders::Open()
{
    {
        std::lock_guard lock(FState->Mutex);
        FState->Open = true;
    }
    FState->Changed.notify_all();
}

int TFakeFolders::Given() const
{
    std::lock_guard lock(FState->Mutex);
    return FState->Given;
}
