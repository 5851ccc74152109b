/*
 * Gives widgets of two classes, picked by name, an accessible interface that presents them as push
 * buttons. Once InstallButtonAccessibility has registered the factory, Qt calls it with a class
 * name and an object; the TButtonAccessible it returns reads state and caption from the button at
 * each query and turns the press action into click().
 */
#include "platform/button_accessible.h"

#include <QAbstractButton>
#include <QAccessibleWidget>

namespace {

class TButtonAccessible : public QAccessibleWidget {
public:
    explicit TButtonAccessible(QAbstractButton* button)
        : QAccessibleWidget(button, QAccessible::Button)
    {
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

    // A disabled button offers nothing to press, as Qt's own buttons.
    QStringList actionNames() const override
    {
        if (!widget()->isEnabled())
            return QAccessibleWidget::actionNames();
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        // The enabled state is checked here too, since a caller can name the action without asking
        // actionNames first.
        if (name != pressAction())
            QAccessibleWidget::doAction(name);
        else if (widget()->isEnabled())
            Button()->click();
    }

private:
    QAbstractButton* Button() const { return static_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* ButtonAccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("TImageButton") || className == QLatin1String("TAccessBtn"))
        return new TButtonAccessible(static_cast<QAbstractButton*>(object));
    // Null lets Qt try other factories or a base class's name.
    return nullptr;
}

} // namespace

void InstallButtonAccessibility()
{
    // The initializer runs on the first call only; the comma supplies its value, as installFactory
    // returns nothing.
    static const bool installed = (QAccessible::installFactory(ButtonAccessibleFactory), true);
    Q_UNUSED(installed);
}
