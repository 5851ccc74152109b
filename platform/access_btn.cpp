#include "platform/access_btn.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int LightDiameter = 7;
constexpr int LightLeft = 5;
constexpr int CaptionLeft = LightLeft + LightDiameter + 5;

} // namespace

TAccessBtn::TAccessBtn(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
}

void TAccessBtn::SetCaption(const QString& caption)
{
    caption_ = caption;
    update();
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
    if (pressing_)
        return hover_ ? alPressed : alIdle;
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

    const QRect text = rect().adjusted(CaptionLeft, 0, 0, 0);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    if (look == alDisabled) {
        // Engraved: a light copy one pixel down and right under a faint one,
        // which reads as disabled beside the idle grey; the shadow shade
        // would look the same as that grey.
        painter.setPen(colors.color(QPalette::Active, QPalette::Light));
        painter.drawText(text.translated(1, 1), flags, caption_);
        painter.setPen(colors.color(QPalette::Active, QPalette::Midlight));
    } else {
        painter.setPen(look == alIdle ? QColor(Qt::gray) : QColor(Qt::black));
    }
    painter.drawText(text, flags, caption_);
}

void TAccessBtn::mousePressEvent(QMouseEvent* event)
{
    // A disabled button never gets here: Qt keeps the mouse from it.
    if (event->button() != Qt::LeftButton)
        return;
    pressing_ = true;
    hover_ = true;
    update();
}

void TAccessBtn::mouseMoveEvent(QMouseEvent* event)
{
    // While the button is held, the pointer may leave and come back: the
    // pressed look follows it, as does the click on release.
    const bool inside = rect().contains(event->position().toPoint());
    if (inside == hover_)
        return;
    hover_ = inside;
    update();
}

void TAccessBtn::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressing_)
        return;
    pressing_ = false;
    hover_ = rect().contains(event->position().toPoint());
    update();
    if (hover_)
        emit Click();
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
    pressing_ = false;
    hover_ = false;
    QWidget::hideEvent(event);
}

void TAccessBtn::changeEvent(QEvent* event)
{
    // Enabling makes the button idle, whatever it was doing when disabled,
    // unless the pointer rests on it: Qt follows the pointer over a disabled
    // button too.
    if (event->type() == QEvent::EnabledChange) {
        pressing_ = false;
        hover_ = underMouse();
        update();
    }
    QWidget::changeEvent(event);
}
