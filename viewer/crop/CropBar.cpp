// SPDX-License-Identifier: GPL-2.0-or-later
#include "crop/CropBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Builds the bar's fields and passes what the user does on through the On... callbacks, each of
// which may be unset. Show fills the four number fields from a rectangle and Typed reads them back
// in the same order, x, y, width, height. The aspect is kept as one number that joins the list's
// index and the turned box, and the event filter on the controls takes Enter and Esc.
struct TAspectChoice {
    int Width; // 0 with Height 0: free; -1: the picture's own
    int Height;
};

// In the order of the items added to FAspect, whose index picks the entry; a change to one needs
// the same change in the other.
constexpr TAspectChoice AspectChoices[] = { { 0, 0 }, { -1, -1 }, { 1, 1 }, { 4, 3 }, { 3, 2 }, { 16, 9 }, { 5, 4 } };

} // namespace

TCropBar::TCropBar(QWidget* parent, QSize picture, bool losslessPossible)
    : QWidget(parent)
    , FPicture(picture)
{
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    const QString labels[] = { tr("x"), tr("y"), tr("width"), tr("height") };
    for (size_t i = 0; i < FFields.size(); ++i) {
        auto* field = new QSpinBox(this);
        // Even fields (x, width) are bound by the picture's width, odd ones by its height; a
        // position starts at 0, a size at 1.
        field->setRange(i < 2 ? 0 : 1, std::max(1, i % 2 == 0 ? picture.width() : picture.height()));
        // valueChanged waits until the number is finished, so typing 120 doesn't report 1 and 12
        // on the way.
        field->setKeyboardTracking(false);
        field->setAccessibleName(labels[i]);
        field->installEventFilter(this);
        layout->addWidget(new QLabel(labels[i], this));
        layout->addWidget(field);
        // Show sets the fields one after another; without FShowing, OnRect would get rectangles
        // mixed from old and new values.
        connect(field, &QSpinBox::valueChanged, this, [this] {
            if (!FShowing && OnRect)
                OnRect(Typed());
        });
        FFields[i] = field;
    }
    FAspect = new QComboBox(this);
    FAspect->addItems({ tr("Free"), tr("The picture's own"), QStringLiteral("1:1"), QStringLiteral("4:3"), QStringLiteral("3:2"),
        QStringLiteral("16:9"), QStringLiteral("5:4") });
    FAspect->setAccessibleName(tr("Aspect"));
    FTurned = new QCheckBox(tr("Turned"), this);
    FLossless = new QCheckBox(tr("Lossless"), this);
    FLossless->setChecked(losslessPossible);
    FLossless->setEnabled(losslessPossible);
    FLossless->setToolTip(tr("The left and top edges lie on the JPEG's blocks, so that no pixel is encoded anew"));
    auto* apply = new QPushButton(tr("Apply"), this);
    auto* leave = new QPushButton(tr("Cancel"), this);
    for (QWidget* w : std::initializer_list<QWidget*> { FAspect, FTurned, FLossless, apply, leave }) {
        w->installEventFilter(this);
        layout->addWidget(w);
    }
    connect(FAspect, &QComboBox::currentIndexChanged, this, [this] {
        if (OnAspect)
            OnAspect();
    });
    connect(FTurned, &QCheckBox::toggled, this, [this] {
        if (OnAspect)
            OnAspect();
    });
    connect(FLossless, &QCheckBox::toggled, this, [this] {
        if (OnLossless)
            OnLossless();
    });
    connect(apply, &QPushButton::clicked, this, [this] {
        if (OnApply)
            OnApply();
    });
    connect(leave, &QPushButton::clicked, this, [this] {
        if (OnLeave)
            OnLeave();
    });
    adjustSize();
}

void TCropBar::Show(const QRect& rect)
{
    FShowing = true;
    const int values[] = { rect.x(), rect.y(), rect.width(), rect.height() };
    for (size_t i = 0; i < FFields.size(); ++i)
        FFields[i]->setValue(values[i]);
    FShowing = false;
}

QRect TCropBar::Typed() const
{
    return QRect(FFields[0]->value(), FFields[1]->value(), FFields[2]->value(), FFields[3]->value());
}

double TCropBar::Aspect() const
{
    // No current item is index -1, which becomes 0, the free aspect.
    const TAspectChoice choice = AspectChoices[std::clamp(FAspect->currentIndex(), 0, int(std::size(AspectChoices)) - 1)];
    if (choice.Width == 0 || FPicture.isEmpty())
        return 0;
    const double aspect = choice.Width < 0 ? double(FPicture.width()) / FPicture.height() : double(choice.Width) / choice.Height;
    // Turning swaps width and height: 4:3 is 1.333, turned 0.75.
    return FTurned->isChecked() ? 1 / aspect : aspect;
}

// Turned choices follow the plain ones: with seven entries, 4:3 is 3 and turned 10.
int TCropBar::AspectChoice() const { return FAspect->currentIndex() + (FTurned->isChecked() ? int(std::size(AspectChoices)) : 0); }

void TCropBar::SetAspectChoice(int choice)
{
    const int count = int(std::size(AspectChoices));
    FShowing = true;
    // The reverse of AspectChoice: 10 gives turned and 10 % 7 = 3. A negative number ends as free
    // and not turned; one from 14 up wraps to an entry, not turned.
    FTurned->setChecked(choice >= count && choice < 2 * count);
    FAspect->setCurrentIndex(std::clamp(choice % count, 0, count - 1));
    FShowing = false;
}

bool TCropBar::Lossless() const { return FLossless->isEnabled() && FLossless->isChecked(); }

// Stays off where lossless isn't possible. A real change emits toggled, so OnLossless runs from
// here too.
void TCropBar::SetLossless(bool on) { FLossless->setChecked(on && FLossless->isEnabled()); }

// Enter applies and Esc leaves from every field; they reach the bar before any of the window's
// shortcuts. A number typed counts before Enter applies it.
bool TCropBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    // The cast holds only because the check above let through just the two event types that are
    // key events.
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt send the key on as an ordinary KeyPress instead of
        // running a shortcut; that second event does the work below.
        event->accept();
        return true;
    }
    if (key == Qt::Key_Escape) {
        if (OnLeave)
            OnLeave();
        return true;
    }
    // With keyboard tracking off, the typed text may not be the value yet. Interpreting it emits
    // valueChanged, so OnRect has the new rectangle before OnApply runs.
    if (auto* field = qobject_cast<QSpinBox*>(watched))
        field->interpretText();
    if (OnApply)
        OnApply();
    return true;
}
