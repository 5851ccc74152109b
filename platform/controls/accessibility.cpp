// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls/accessibility.h"

#include <QAbstractButton>
#include <QAccessibleWidget>

namespace {

class TButtonAccessible : public QAccessibleWidget {
public:
    explicit TButtonAccessible(QAbstractButton* button) : QAccessibleWidget(button) {}

    // A toggle is what Qt makes of a checkable push button, a check box: the
    // only role that Qt's AT-SPI bridge hands on with its checked state
    // (none of Qt's roles reaches AT-SPI as a toggle button).
    QAccessible::Role role() const override
    {
        return Button()->isCheckable() ? QAccessible::CheckBox : QAccessible::Button;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.pressed = Button()->isDown();
        state.checkable = Button()->isCheckable();
        state.checked = Button()->isChecked();
        return state;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return Button()->text();
        return QAccessibleWidget::text(kind);
    }

    // A disabled button offers nothing to press, as Qt's own buttons; a
    // toggle offers a toggle, as theirs.
    QStringList actionNames() const override
    {
        if (!widget()->isEnabled())
            return QAccessibleWidget::actionNames();
        return QStringList(Button()->isCheckable() ? toggleAction() : pressAction())
               + QAccessibleWidget::actionNames();
    }

    // The click runs after the screen reader's call has returned: a click
    // that opens a modal window would otherwise hold the call until the
    // window closes, and the screen reader gives up on it long before.
    void doAction(const QString& name) override
    {
        if (name != pressAction() && name != toggleAction())
            QAccessibleWidget::doAction(name);
        else if (widget()->isEnabled())
            QMetaObject::invokeMethod(Button(), &QAbstractButton::click, Qt::QueuedConnection);
    }

private:
    QAbstractButton* Button() const { return static_cast<QAbstractButton*>(widget()); }
};

// A named picture is a graphic, as Qt's own label showing one; an unnamed one
// is a window's skin, which screen readers pass over as they pass over a
// plain widget.
class TImageAccessible : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    QAccessible::Role role() const override
    {
        return widget()->accessibleName().isEmpty() ? QAccessible::Client : QAccessible::Graphic;
    }
};

QAccessibleInterface* AccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("TImageButton") || className == QLatin1String("TAccessBtn"))
        return new TButtonAccessible(static_cast<QAbstractButton*>(object));
    if (className == QLatin1String("TImage"))
        return new TImageAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

void InstallAccessibility()
{
    static const bool installed = (QAccessible::installFactory(AccessibleFactory), true);
    Q_UNUSED(installed);
}
