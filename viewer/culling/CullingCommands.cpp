// SPDX-License-Identifier: GPL-2.0-or-later
#include "culling/CullingCommands.h"

#include "app/Host.h"
#include "app/Messages.h"
#include "browse/Browsing.h"
#include "culling/CullingQuestions.h"
#include "culling/MarksService.h"
#include "files/EditCommands.h"
#include "picture/ShownPicture.h"
#include "window/StatusLine.h"

#include <QDir>
#include <QPointer>

namespace {

// Marks that came from the reader wait this long for more before the files are listed anew.
constexpr int RelistDelayMilliseconds = 100;

} // namespace

// Three things set the marks' work going: the service's signals, a change of the shown picture,
// and the browser, which calls back for the cells' marks and for its listing step.
TCullingCommands::TCullingCommands(THost& host, TEditCommands& edits, std::unique_ptr<TCullingQuestions> questions)
    : FHost(host)
    , FEdits(edits)
    , FQuestions(std::move(questions))
    , FMarks(std::make_unique<TMarksService>())
{
    FRelistSoon.setSingleShot(true);
    FRelistSoon.setInterval(RelistDelayMilliseconds);
    // Relist passes exceptions on, so the timer's call goes through Guarded rather than straight
    // into Qt's event loop.
    connect(&FRelistSoon, &QTimer::timeout, this, [this] { Guarded([this] { Relist(); }); });
    connect(FMarks.get(), &TMarksService::Changed, this, [this] { MarksCame(); });
    connect(FMarks.get(), &TMarksService::Failed, this, [](const QString& message) { Tell({ TMessageKind::Error, message, {} }); });
    // The picture on screen has its marks asked for ahead of the others. The path is empty when no
    // picture is shown.
    connect(&host.Shown(), &TShownPicture::Changed, this, [this] {
        if (!FHost.Shown().Path().isEmpty())
            FMarks->ReadFirst(FHost.Shown().Path());
    });
    // The list and the cells may outlive the capability (the window goes in its own order).
    const QPointer<TCullingCommands> self(this);
    // The browser keeps these functions, so they hold a guarded pointer instead of `this`. Once
    // the capability is gone, cells have no marks and the names pass through unfiltered.
    host.Browsing().SetCellMarks([self](const QString& path) { return self ? self->FMarks->Marks(path) : std::nullopt; });
    host.Browsing().SetListStep([self](const QStringList& names, const TFileOrder& order) {
        return self ? self->Step(names, order) : names;
    });
}

TCullingCommands::~TCullingCommands() = default;

void TCullingCommands::SetQuestions(std::unique_ptr<TCullingQuestions> questions) { FQuestions = std::move(questions); }

QStringList TCullingCommands::ItemFiles(const QString& path) const
{
    return QStringList { path } + FHost.Browsing().Companions(path);
}

QStringList TCullingCommands::Targets() const
{
    // The grid's selection may be empty, and a single view gives one path or none, so callers must
    // expect an empty list.
    const TBrowsing& files = FHost.Browsing();
    if (files.GridShown())
        return files.GridSelection();
    const QString shown = FHost.Shown().Path();
    return shown.isEmpty() ? QStringList() : QStringList { shown };
}

// --- The list's step ---

QStringList TCullingCommands::Step(const QStringList& names, const TFileOrder& order)
{
    const QDir folder(FHost.Browsing().Folder());
    // Kept for ListDependsOnMarks, which has to know later whether the list was ordered by rating.
    FOrder = order;
    // A relisting started by Relist passes the same folder through again, so its paths stay and no
    // marks are asked for. Without this test, marks that arrive would set off a new reading of the
    // whole folder each time.
    if (!FRelisting) {
        FListed.clear();
        FListed.reserve(names.size());
        for (const QString& name : names)
            FListed.append(folder.filePath(name));
        FMarks->Read(FListed);
        // Comes after Read, so that the shown picture goes ahead of the files just asked for.
        if (const QString shown = FHost.Shown().Path(); !shown.isEmpty())
            FMarks->ReadFirst(shown);
    }
    // The names have no folder, while the marks are looked up by full path. A file whose marks are
    // not known yet reaches the filter as nullopt.
    const QStringList kept = FilteredNames(names, FFilter, order, [&](const QString& name) { return FMarks->Marks(folder.filePath(name)); });
    // The count is set before the signal, so those who listen to Listed read the new one.
    FKept = int(kept.size());
    emit Listed();
    return kept;
}

void TCullingCommands::Relist()
{
    // This listing also does the work of one still waiting on the timer.
    FRelistSoon.stop();
    // Tells Step that this is the same folder again. The flag must be cleared when the listing
    // throws as well; left standing, it would keep the next folder's files from being recorded and
    // their marks from being read.
    FRelisting = true;
    try {
        FHost.Browsing().Relist();
    } catch (...) {
        FRelisting = false;
        throw;
    }
    FRelisting = false;
}

bool TCullingCommands::ListDependsOnMarks() const { return FFilter.UsesMarks() || FOrder.Key == TSortKey::Rating; }

void TCullingCommands::SetFilter(const TListFilter& filter)
{
    // Setting the same filter again costs no listing.
    if (filter == FFilter)
        return;
    // Must be in place before Relist, since Step filters through FFilter.
    FFilter = filter;
    Relist();
    FHost.StateChanged();
}

// What shows marks is refreshed every time, but the list is made anew only when it depends on
// them. A timer already running is not started again, so a steady stream cannot keep putting the
// listing off: marks at 0, 40 and 90 ms lead to one listing at about 100 ms, unless the folder's
// last marks come sooner.
void TCullingCommands::MarksCame()
{
    FHost.Browsing().UpdateCells();
    FHost.StateChanged();
    emit MarksChanged();
    if (!ListDependsOnMarks())
        return;
    // While the folder's marks come in, the list follows them a while later; the last of them,
    // and a write or its undo, show at once.
    if (FMarks->AllKnown())
        Relist();
    else if (!FRelistSoon.isActive())
        FRelistSoon.start();
}

// --- What shows the marks ---

void TCullingCommands::Describe(TStatusInfo& info) const
{
    // In the grid the status bar tells of the current cell, not of the picture last shown.
    const QString path = FHost.Browsing().GridShown() ? FHost.Browsing().GridCurrent() : info.Path;
    const std::optional<TMarks> marks = path.isEmpty() ? std::nullopt : FMarks->Marks(path);
    // Marks not known yet give an empty text, as does having no file.
    info.Marks = marks ? MarksText(*marks) : QString();
}

QList<TDetailGroup> TCullingCommands::Details(const QString& path) const
{
    const std::optional<TMarks> marks = FMarks->Marks(path);
    if (!marks)
        return {};
    TDetailGroup group { tr("Culling"), {} };
    // Rejected is asked first, so a rejected photo shows no stars. A rating of 3 gives three star
    // characters.
    const QString rating = marks->Rejected() ? tr("Rejected") : marks->Rating > 0 ? QString(marks->Rating, QChar(0x2605)) : tr("None");
    group.Fields.append({ tr("Rating"), rating, {} });
    group.Fields.append({ tr("Label"), marks->Label == TColorLabel::None ? tr("None") : LabelText(marks->Label), {} });
    group.Fields.append({ tr("Picked"), marks->Picked ? tr("Yes") : tr("No"), {} });
    return { group };
}

// --- The commands ---

TMarks TCullingCommands::CurrentMarks() const
{
    const QStringList targets = Targets();
    // With several photos selected, the first one speaks for all. No target, or marks not read
    // yet, count as default marks.
    return targets.isEmpty() ? TMarks() : FMarks->Marks(targets.first()).value_or(TMarks());
}

// Writes the change the current photo's marks call for into every photo the commands act on, as
// a step of undo; then the next photo shows when asked for. The files are listed anew at once
// when the filter or the order asks for marks, so that a photo the filter leaves out now goes.
void TCullingCommands::Mark(const QString& step, const std::function<TMarksChange(const TMarks& now)>& change, bool moveOn)
{
    // Taken before anything else, because moving to the next photo below changes what Targets
    // returns.
    const QStringList targets = Targets();
    if (targets.isEmpty())
        return;
    // Each item holds all files of one photo, so both halves of a RAW+JPEG pair take the same
    // marks.
    QList<QStringList> items;
    for (const QString& target : targets)
        items.append(ItemFiles(target));
    // The change is worked out once, from the first photo's marks, and written to every target. A
    // selection of mixed marks therefore ends up alike instead of each photo being toggled on its
    // own.
    const int serial = FMarks->Write(items, change(CurrentMarks()));
    // The serial names this one write, so that undoing the step takes back the marks of all its
    // photos together.
    FEdits.Editor().Record(step, [this, serial] { FMarks->Undo(serial); });
    // In the grid the selection stays where it is, so that further marks can be given to the same
    // photos.
    if (moveOn && FSettings.NextAfterMark && !FHost.Browsing().GridShown())
        FHost.Browsing().Next();
    if (ListDependsOnMarks())
        Relist();
    FHost.StateChanged();
}

void TCullingCommands::TrashRejected()
{
    // Marks not yet known would count as not rejected in the loop below, and the question would
    // then give too low a number.
    if (!FMarks->AllKnown()) {
        TellNotice(tr("The marks of the folder are still being read; try again in a moment."));
        return;
    }
    QStringList rejected;
    // Goes through the files as listed before the filter, so rejected photos that the filter hides
    // are found and counted too.
    for (const QString& path : std::as_const(FListed))
        if (FMarks->Marks(path).value_or(TMarks()).Rejected())
            rejected.append(path);
    if (rejected.isEmpty()) {
        TellNotice(tr("No photo of the folder is rejected"));
        return;
    }
    if (FQuestions->ConfirmTrashRejected(int(rejected.size())))
        FEdits.TrashFiles(rejected);
}

void TCullingCommands::SetPlace(const TMarksPlace& place)
{
    // The settings hold the choice for storing and for the menu's checks; the service needs it for
    // its writes. The menu's commands change the place through here, so that the two stay in step.
    FSettings.Place = place;
    FMarks->SetPlace(place);
    FHost.SettingsChanged(*this);
    FHost.StateChanged();
}

TCommandRows TCullingCommands::Rows()
{
    const QString menu = QStringLiteral("culling");
    const QString sidecar = QStringLiteral("culling/sidecar");
    // Copied into each row that needs a photo, so it is asked anew whenever the row's state is
    // wanted. The rows hold `this` and must not be used after the capability is gone.
    const auto targets = [this] { return !Targets().isEmpty(); };
    TCommandRows rows;
    rows.Menus = {
        { .Id = menu, .Text = tr("De&recelendir"), .Places = { { menus::Bar, 350 }, { menus::PictureArea, 800 }, { menus::Grid, 300 } } },
        { .Id = sidecar, .Text = tr("Yan &Dosya Adı"), .Places = { { menu, 402 } } },
    };
    // The rating keys, on the number row and the keypad.
    const char* const stars[] = { QT_TR_NOOP("&0 Yıldız"), QT_TR_NOOP("&1 Yıldız"), QT_TR_NOOP("&2 Yıldız"), QT_TR_NOOP("&3 Yıldız"),
        QT_TR_NOOP("&4 Yıldız"), QT_TR_NOOP("&5 Yıldız") };
    // The digit keys follow one another in Qt's enum: n = 3 gives the key 3, the id
    // culling.rating3 and the place 103. Checked asks for a target first, as default marks could
    // otherwise tick a row when no photo is shown.
    for (int n = 0; n <= 5; ++n)
        rows.Commands.append({ .Id = QStringLiteral("culling.rating%1").arg(n), .Text = tr(stars[n]), .Keys = { Qt::Key(Qt::Key_0 + n) },
            .WindowKeys = { Qt::KeypadModifier | Qt::Key(Qt::Key_0 + n) },
            .Run = [this, n] { Mark(tr("Rating"), [n](const TMarks&) { return RatingChange(n); }, true); }, .Enabled = targets,
            .Checked = [this, n, targets] { return targets() && CurrentMarks().Rating == n; }, .Places = { { menu, 100 + n } } });
    // The label keys; purple, and taking the label away, from the menu alone.
    const struct {
        const char* Id;
        const char* Text;
        TColorLabel Label;
        int Key;
    } labels[] = {
        { "culling.labelRed", QT_TR_NOOP("Kırmı&zı"), TColorLabel::Red, Qt::Key_6 },
        { "culling.labelYellow", QT_TR_NOOP("S&arı"), TColorLabel::Yellow, Qt::Key_7 },
        { "culling.labelGreen", QT_TR_NOOP("&Yeşil"), TColorLabel::Green, Qt::Key_8 },
        { "culling.labelBlue", QT_TR_NOOP("&Mavi"), TColorLabel::Blue, Qt::Key_9 },
        { "culling.labelPurple", QT_TR_NOOP("M&or"), TColorLabel::Purple, 0 },
        { "culling.labelNone", QT_TR_NOOP("&Etiketsiz"), TColorLabel::None, 0 },
    };
    // The position in the table sets the place in the menu: the first label goes to 200, purple to
    // 204. Reordering the entries reorders the menu.
    for (int i = 0; i < int(std::size(labels)); ++i) {
        // A copy for the functions below, which live on after the table has gone.
        const TColorLabel label = labels[i].Label;
        TCommand row { .Id = QString::fromLatin1(labels[i].Id), .Text = tr(labels[i].Text),
            .Run = [this, label] {
                // No label is written outright, whatever the photo has now; a colour goes through
                // LabelChange, which is given the present marks. Labels pass false, so the next
                // photo does not show after them.
                Mark(tr("Label"), [label](const TMarks& now) { return label == TColorLabel::None ? TMarksChange { {}, label, {} } : LabelChange(now, label); },
                    false);
            },
            .Enabled = targets, .Checked = [this, label, targets] { return targets() && CurrentMarks().Label == label; },
            .Places = { { menu, 200 + i } } };
        // A key of 0 in the table means the row has no shortcut.
        if (labels[i].Key) {
            row.Keys = { Qt::Key(labels[i].Key) };
            row.WindowKeys = { Qt::KeypadModifier | Qt::Key(labels[i].Key) };
        }
        rows.Commands.append(row);
    }
    rows.Commands += {
        { .Id = QStringLiteral("culling.pick"), .Text = tr("&Seç"), .Keys = { Qt::Key_K },
            .Run = [this] { Mark(tr("Pick"), PickChange, true); }, .Enabled = targets,
            .Checked = [this, targets] { return targets() && CurrentMarks().Picked; }, .Places = { { menu, 300 } } },
        { .Id = QStringLiteral("culling.reject"), .Text = tr("&Reddet"), .Keys = { Qt::Key_X },
            .Run = [this] { Mark(tr("Reject"), RejectChange, true); }, .Enabled = targets,
            .Checked = [this, targets] { return targets() && CurrentMarks().Rejected(); }, .Places = { { menu, 301 } } },
        { .Id = QStringLiteral("culling.nextAfterMark"), .Text = tr("Derecelendirince Sonrakine &Geç"),
            .Run = [this] {
                FSettings.NextAfterMark = !FSettings.NextAfterMark;
                FHost.SettingsChanged(*this);
            },
            .Checked = [this] { return FSettings.NextAfterMark; }, .Places = { { menu, 400 } } },
        { .Id = QStringLiteral("culling.marksInFile"), .Text = tr("Dosyanın &İçine Yaz"),
            .Run = [this] {
                // Changes a copy and hands it to SetPlace, which keeps the sidecar naming as it
                // was and passes the new place to the service too.
                TMarksPlace place = FSettings.Place;
                place.InFile = !place.InFile;
                SetPlace(place);
            },
            .Checked = [this] { return FSettings.Place.InFile; }, .Places = { { menu, 401 } },
            .Tip = [] { return tr("Marks go into JPEG, PNG, TIFF, WebP and JPEG XL files themselves; other files take a sidecar"); } },
        { .Id = QStringLiteral("culling.sidecarBaseName"), .Text = tr("&ad.xmp"),
            .Run = [this] { SetPlace({ FSettings.Place.InFile, TSidecarNaming::BaseName }); },
            .Checked = [this] { return FSettings.Place.Naming == TSidecarNaming::BaseName; }, .Choice = true,
            .Places = { { sidecar, 100 } } },
        { .Id = QStringLiteral("culling.sidecarFullName"), .Text = tr("ad.&uzantı.xmp"),
            .Run = [this] { SetPlace({ FSettings.Place.InFile, TSidecarNaming::FullName }); },
            .Checked = [this] { return FSettings.Place.Naming == TSidecarNaming::FullName; }, .Choice = true,
            .Places = { { sidecar, 101 } } },
        { .Id = QStringLiteral("culling.trashRejected"), .Text = tr("Reddedilenleri Çöpe &Taşı"),
            .Run = [this] { TrashRejected(); }, .Enabled = [this] { return !FListed.isEmpty(); }, .Places = { { menu, 700 } } },
    };
    return rows;
}

void TCullingCommands::ReadSettings(const QSettings& store)
{
    FSettings = TCullingSettings::Read(store);
    // Given straight to the service: SetPlace would also report the settings as changed while they
    // are only being read.
    FMarks->SetPlace(FSettings.Place);
}

void TCullingCommands::WriteSettings(QSettings& store) const { FSettings.Write(store); }
