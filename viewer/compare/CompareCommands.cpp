// SPDX-License-Identifier: GPL-2.0-or-later
#include "compare/CompareCommands.h"

#include "app/Host.h"
#include "browse/Browsing.h"
#include "compare/ComparePane.h"
#include "compare/CompareView.h"
#include "picture/ShownPicture.h"
#include "window/StdCtrls.h"

#include <QCursor>
#include <QFileInfo>
#include <QScrollArea>
#include <QSet>
#include <QSettings>
#include <QTimer>

TCompareCommands::TCompareCommands(THost& host, QWidget& client, TAlignLayout& layout)
    : FHost(host)
    , FChoices(host.Shown())
    , FView(new TCompareView(host.Decoder(), host.Shown(), &client))
{
    FView->hide();
    layout.AddControl(FView, alClient);
    FView->OnActiveChanged = [this] {
        SelectActive();
        DecodeAhead(FView->ActiveIndex());
        FHost.StateChanged();
    };
    FView->OnPaneChanged = [this](int index) {
        if (index == FView->ActiveIndex())
            FHost.StateChanged();
    };
    // A picture loaded into the active pane has other neighbours than the one before it, so
    // decoding ahead starts again from its place in the list.
    FView->OnPaneReady = [this](int index) {
        if (index == FView->ActiveIndex())
            DecodeAhead(index);
    };
    FView->OnViewChanged = [this] { FHost.StateChanged(); };
    // The strip's options and the view menu's turning and colouring reach the compared pictures
    // once the picture area's picture has taken them.
    connect(&host.Shown(), &TShownPicture::Changed, this, [this] {
        // Several changes in one turn of the event loop end in one FollowChoices: the first sets
        // the flag and queues the timer, the next find it set and return.
        if (!FComparing || std::exchange(FChoicesPending, true))
            return;
        QTimer::singleShot(0, this, [this] {
            // Cleared before the check: if the comparison was left in the meantime, a flag still
            // set would block every later change.
            FChoicesPending = false;
            if (FComparing)
                FView->FollowChoices();
        });
    });
}

// The view is a child of the client widget, which would delete it later. Deleting it here ends its
// callbacks, which hold this, while this still exists.
TCompareCommands::~TCompareCommands() { delete FView; }

// The rows hold lambdas over this object, so their states are read when asked for, not when the
// table is built, and the object has to outlive them.
TCommandRows TCompareCommands::Rows()
{
    const QString view = QStringLiteral("view");
    const QString compare = QStringLiteral("view/compare");
    const auto comparing = [this] { return FComparing; };
    TCommandRows rows;
    rows.Menus = {
        { .Id = compare, .Text = tr("Karş&ılaştırma"), .Places = { { view, 246 } } },
    };
    rows.Commands = {
        { .Id = QStringLiteral("compare.compare"), .Text = tr("Kar&şılaştır"), .Keys = { Qt::CTRL | Qt::Key_K },
            .Run = [this] {
                if (FComparing)
                    Leave();
                else
                    Start();
            },
            .Enabled = [this] { return FComparing || CanCompare(); }, .Checked = comparing,
            .Places = { { view, 245 }, { menus::Grid, 206 }, { menus::PictureArea, 702 } } },
        { .Id = QStringLiteral("compare.nextView"), .Text = tr("&Sonraki Görünüm"), .Keys = { Qt::Key_Tab },
            .Run = [this] { StepActive(1); }, .Enabled = comparing, .Places = { { compare, 100 } } },
        { .Id = QStringLiteral("compare.previousView"), .Text = tr("Ö&nceki Görünüm"),
            .Keys = { Qt::SHIFT | Qt::Key_Tab }, .Run = [this] { StepActive(-1); }, .Enabled = comparing,
            .Places = { { compare, 101 } } },
        { .Id = QStringLiteral("compare.actualSize"), .Text = tr("&Tümü Gerçek Boyutta"), .Keys = { Qt::Key_Z },
            .Run = [this] { ActualSizeOrFit(); }, .Enabled = comparing, .Checked = [this] { return FComparing && FView->Shared().AtActualSize(); },
            .Places = { { compare, 200 } } },
    };
    const char* const zooms[] = { QT_TR_NOOP("Aynı &Boyutta"), QT_TR_NOOP("Aynı Ö&lçekte") };
    const char* const ids[] = { "compare.sameSize", "compare.sameScale" };
    // The mode indexes both arrays and gives the menu place, so the arrays must keep the order of
    // the enum, with czSameSize as 0.
    for (int zoom = czSameSize; zoom <= czSameScale; ++zoom)
        rows.Commands.append({ .Id = QString::fromLatin1(ids[zoom]), .Text = tr(zooms[zoom]),
            .Run = [this, zoom] { SetZoom(static_cast<TCompareZoom>(zoom)); },
            .Checked = [this, zoom] { return FSettings.Zoom == zoom; }, .Choice = true,
            .Places = { { compare, 300 + zoom } } });
    return rows;
}

// Whether Candidates finds two: it is asked at every change of the commands' states, so it does
// not go through the list.
bool TCompareCommands::CanCompare() const
{
    const TBrowsing& files = FHost.Browsing();
    // One selected file is enough, because Candidates pairs it with a neighbour.
    return files.Count() >= 2 && (files.GridShown() ? !files.GridSelection().isEmpty() : !FHost.Shown().Path().isEmpty());
}

QStringList TCompareCommands::Candidates() const
{
    const TBrowsing& files = FHost.Browsing();
    const QStringList listed = files.Files();
    QStringList paths;
    if (files.GridShown()) {
        const QStringList selection = files.GridSelection();
        const QSet<QString> selected(selection.begin(), selection.end());
        // Walking the list rather than the selection gives the list's order, and the cap keeps the
        // first MaxPictures.
        for (const QString& path : listed)
            if (selected.contains(path) && paths.size() < MaxPictures)
                paths << path;
        // Exactly one selected file goes on to be paired below; none gives an empty result.
        if (paths.size() != 1)
            return paths.size() >= 2 ? paths : QStringList();
    } else {
        paths << FHost.Shown().Path();
    }
    const int at = int(listed.indexOf(paths.first()));
    if (at < 0 || listed.size() < 2)
        return {};
    // Of a, b, c, the file b gives b and c, while the last file c gives b and c too: the picture
    // itself is then second, which is why Start looks for it by path.
    return at + 1 < listed.size() ? QStringList { paths.first(), listed[at + 1] } : QStringList { listed[at - 1], paths.first() };
}

void TCompareCommands::Start()
{
    const QStringList paths = Candidates();
    if (paths.size() < 2)
        return;
    const TBrowsing& files = FHost.Browsing();
    // Read before Compare closes the grid. A current file that is not among the candidates gives
    // index -1, which becomes 0.
    const QString active = files.GridShown() ? files.GridCurrent() : FHost.Shown().Path();
    Compare(paths, std::max(0, int(paths.indexOf(active))));
}

void TCompareCommands::Compare(const QStringList& paths, int active)
{
    const QStringList compared = paths.mid(0, MaxPictures);
    if (compared.size() < 2)
        return;
    FHost.Browsing().SetGrid(false, false);
    FGone.clear();
    FView->show();
    FView->Show(compared, active);
    FView->SetZoom(FSettings.Zoom);
    // Set before SelectActive, which does nothing outside a comparison.
    FComparing = true;
    FHost.SetStandIn(this);
    FView->ActivePane().Area().setFocus();
    SelectActive();
    FHost.StateChanged();
}

void TCompareCommands::Leave()
{
    if (!FComparing)
        return;
    // Taken now, because Clear deletes the pane that holds it.
    const QString active = FView->Count() > 0 ? FView->ActivePane().Path() : QString();
    // Cleared first, so that SelectActive, StateChanged or another Leave reached from the calls
    // below return at once.
    FComparing = false;
    FGone.clear();
    FView->hide();
    FHost.SetStandIn(nullptr);
    FView->Clear();
    // The picture that was active is shown alone; when it went, the one the lists select.
    const QString shown = QFileInfo::exists(active) ? active : FHost.Browsing().SelectedFile();
    if (!shown.isEmpty())
        FHost.OpenFile(shown);
    FHost.StateChanged();
}

// The lists select the active view's file, the one selection of the window.
void TCompareCommands::SelectActive()
{
    if (FComparing && FView->Count() > 0 && QFileInfo::exists(FView->ActivePane().Path()))
        FHost.OpenFile(FView->ActivePane().Path());
}

void TCompareCommands::StepActive(int direction)
{
    const int count = FView->Count();
    // Adding count keeps the remainder from going negative: from view 0 of 3, a step of -1 gives
    // (0 - 1 + 3) % 3 = 2, the last.
    if (count > 0)
        FView->SetActive((FView->ActiveIndex() + direction + count) % count);
}

// In the view's coordinates, as FView->ActualSize takes them; with no value it zooms around the
// middle of the active pane.
std::optional<QPoint> TCompareCommands::Pointer() const
{
    const QPoint at = FView->mapFromGlobal(QCursor::pos());
    return FView->rect().contains(at) ? std::optional<QPoint>(at) : std::nullopt;
}

// Z: every picture at 100 % around the pointer; again, all fitted.
void TCompareCommands::ActualSizeOrFit()
{
    if (FView->Shared().AtActualSize())
        FView->Fit();
    else
        FView->ActualSize(Pointer());
}

// Works outside a comparison too: the mode is kept in FSettings, and Compare hands it to the view
// again.
void TCompareCommands::SetZoom(TCompareZoom zoom)
{
    FSettings.Zoom = zoom;
    FView->SetZoom(zoom);
    FHost.SettingsChanged(*this);
}

// The files next to the active view's in the list, not compared, decoded ahead for its view, so
// that stepping to them (Space, Backspace) shows them at once.
void TCompareCommands::DecodeAhead(int index)
{
    if (!FComparing || index < 0 || index >= FView->Count())
        return;
    TComparePane& pane = FView->Pane(index);
    const QStringList listed = FHost.Browsing().Files();
    const int at = int(listed.indexOf(pane.Path()));
    if (at < 0)
        return;
    QStringList neighbours;
    // The next file goes before the previous one. With b and c compared out of a, b, c, d, the
    // view of b gets only a, since c already has a pane.
    for (const int row : { at + 1, at - 1 })
        if (row >= 0 && row < listed.size() && FView->IndexOf(listed[row]) < 0)
            neighbours << listed[row];
    pane.Model().DecodeAhead(neighbours);
}

bool TCompareCommands::AnyGone() const
{
    for (const QString& path : FView->Paths())
        if (!path.isEmpty() && !QFileInfo::exists(path))
            return true;
    return false;
}

void TCompareCommands::DropGone()
{
    FDropPending = false;
    if (!FComparing)
        return;
    // From the last to the first, so that a removal does not shift the panes still to be checked,
    // and FGone gets places as they were: with 1 and 3 gone, first 3, then 1.
    for (int i = FView->Count() - 1; i >= 0; --i)
        if (const QString path = FView->Pane(i).Path(); !path.isEmpty() && !QFileInfo::exists(path)) {
            FGone.append({ path, i });
            FView->Remove(i);
        }
    if (FView->Count() < 2)
        Leave();
    else
        SelectActive();
}

// --- Standing in for the picture area ---

QWidget& TCompareCommands::Widget() { return *FView; }

TShownPicture& TCompareCommands::Active() { return FView->ActivePane().Model(); }

// The file chosen in the lists: its view becomes active, or it comes into the active one. When
// the lists moved because a compared file went, that file leaves the comparison instead.
void TCompareCommands::ShowFile(const QString& path)
{
    if (const int at = FView->IndexOf(path); at >= 0) {
        FView->SetActive(at);
        return;
    }
    // The chosen file is not loaded here: StateChanged queues DropGone, which then settles the
    // selection itself.
    if (AnyGone()) {
        StateChanged();
        return;
    }
    for (qsizetype i = FGone.size() - 1; i >= 0; --i)
        if (FGone[i].first == path) {
            // Taken out of FGone as it returns, so it is inserted once; Insert clamps a place
            // beyond the panes that are left.
            FView->Insert(FGone.takeAt(i).second, path);
            return;
        }
    FView->ShowInActive(path);
    FHost.StateChanged();
}

bool TCompareCommands::Fitted() const { return FView->Shared().Fitted(); }

void TCompareCommands::Fit() { FView->Fit(); }

void TCompareCommands::ActualSize() { FView->ActualSize(); }

void TCompareCommands::ZoomStep(int direction) { FView->ZoomStep(direction); }

// The captions show the ratings the commands set; a file gone leaves on the next turn of the
// event loop, outside the command that removed it.
void TCompareCommands::StateChanged()
{
    if (!FComparing)
        return;
    for (int i = 0; i < FView->Count(); ++i)
        FView->Pane(i).UpdateCaption();
    // The flag is set only when a file is gone, and holds further calls back until DropGone has
    // run, so one timer is queued at a time.
    if (AnyGone() && !std::exchange(FDropPending, true))
        QTimer::singleShot(0, this, [this] { DropGone(); });
}

void TCompareCommands::ReadSettings(const QSettings& store)
{
    FSettings = TCompareSettings::Read(store);
    FView->SetZoom(FSettings.Zoom);
}

void TCompareCommands::WriteSettings(QSettings& store) const { FSettings.Write(store); }
