// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls/access_btn.h"

#include "platform/controls/accessibility.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int LightDiameter = 7;
constexpr int LightLeft = 5;
constexpr int CaptionLeft = LightLeft + LightDiameter + 5;

} // namespace

TAccessBtn::TAccessBtn(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    InstallAccessibility();
    connect(this, &QAbstractButton::clicked, this, &TAccessBtn::Click);
}

void TAccessBtn::SetLedColor(const QColor& color)
{
    ledColor_ = color;
    update();
}

TAccessBtnLook TAccessBtn::Look() const
{
    if (!isEnabled())
        return alDisabled;
    // Held with the pointer away, it is not down and looks idle.
    if (isDown())
        return alPressed;
    return hover_ ? alHover : alIdle;
}

void TAccessBtn::paintEvent(QPaintEvent*)
{
    const TAccessBtnLook look = Look();
    const QPalette& colors = palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(colors.color(QPalette::Active, QPalette::Dark));
    painter.setBrush(colors.color(QPalette::Active, QPalette::Button));
    painter.drawRoundedRect(face, height() / 2.0, height() / 2.0);

    const QRectF light(LightLeft, (height() - LightDiameter) / 2.0, LightDiameter, LightDiameter);
    const bool lit = look == alIdle || look == alHover;
    const QColor lightColor = look == alHover ? ledColor_.lighter(150) : ledColor_;
    painter.setPen(colors.color(QPalette::Active, QPalette::Shadow));
    painter.setBrush(lit ? lightColor : colors.color(QPalette::Active, QPalette::Mid));
    painter.drawEllipse(light);

    const QRect captionBox = rect().adjusted(CaptionLeft, 0, 0, 0);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    if (look == alDisabled) {
        // Engraved: a light copy one pixel down and right under a faint one,
        // which reads as disabled beside the idle grey; the shadow shade
        // would look the same as that grey.
        painter.setPen(colors.color(QPalette::Active, QPalette::Light));
        painter.drawText(captionBox.translated(1, 1), flags, text());
        painter.setPen(colors.color(QPalette::Active, QPalette::Midlight));
    } else {
        painter.setPen(look == alIdle ? QColor(Qt::gray) : QColor(Qt::black));
    }
    painter.drawText(captionBox, flags, text());
}

// The pointer's whereabouts, for the hover look; while the button is held,
// QAbstractButton makes the pressed look and the click follow the pointer.
void TAccessBtn::mousePressEvent(QMouseEvent* event)
{
    hover_ = rect().contains(event->position().toPoint());
    QAbstractButton::mousePressEvent(event);
}

void TAccessBtn::mouseMoveEvent(QMouseEvent* event)
{
    const bool inside = rect().contains(event->position().toPoint());
    if (inside != hover_) {
        hover_ = inside;
        update();
    }
    QAbstractButton::mouseMoveEvent(event);
}

void TAccessBtn::mouseReleaseEvent(QMouseEvent* event)
{
    hover_ = rect().contains(event->position().toPoint());
    update();
    QAbstractButton::mouseReleaseEvent(event);
}

void TAccessBtn::enterEvent(QEnterEvent*)
{
    hover_ = true;
    update();
}

void TAccessBtn::leaveEvent(QEvent*)
{
    hover_ = false;
    update();
}

void TAccessBtn::hideEvent(QHideEvent* event)
{
    // A window that closes under the pointer, by this button's click or
    // otherwise, tells the button of no leave: hidden, it is idle, and shows
    // again idle until the pointer enters it.
    setDown(false);
    hover_ = false;
    QAbstractButton::hideEvent(event);
}

void TAccessBtn::changeEvent(QEvent* event)
{
    // Enabling makes the button idle, whatever it was doing when disabled,
    // unless the pointer rests on it: Qt follows the pointer over a disabled
    // button too. QAbstractButton lets go of a press.
    if (event->type() == QEvent::EnabledChange) {
        hover_ = underMouse();
        update();
    }
    QAbstractButton::changeEvent(event);
}
