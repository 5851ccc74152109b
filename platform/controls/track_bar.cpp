// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls/track_bar.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

// Draws position_ and lets the slider's own value lag behind it. SetPosition() changes position_
// and leaves the value to the announcer, whose setValue() returns through sliderChange(), where
// position_ takes the value again, so the two meet. A move of the thumb either passes the pixel
// check or records paintedThumb_ for a full repaint.
TTrackBar::TTrackBar(QWidget* parent)
    : QSlider(Qt::Horizontal, parent), announcer_(this, 1000, [this] { setValue(position_); })
{
    setTickPosition(QSlider::TicksBelow);
    SpaceTickMarks();
}

void TTrackBar::SetPosition(int position)
{
    position = qBound(minimum(), position, maximum());
    if (position == position_)
        return;
    position_ = position;
    RepaintIfThumbMoved();
    announcer_.Changed();
}

void TTrackBar::initStyleOption(QStyleOptionSlider* option) const
{
    QSlider::initStyleOption(option);
    // The base class fills in its own lagging value, which would draw the thumb where it was last
    // told.
    option->sliderPosition = position_;
    option->sliderValue = position_;
}

int TTrackBar::ThumbPixel() const
{
    return QStyle::sliderPositionFromValue(minimum(), maximum(), position_, width());
}

void TTrackBar::RepaintIfThumbMoved()
{
    if (ThumbPixel() == paintedThumb_)
        return;
    paintedThumb_ = ThumbPixel();
    update();
}

void TTrackBar::SpaceTickMarks()
{
    // Taken in 64 bits, since a wide range overflows int. For 0 to 180000 on 400 pixels, 180000 /
    // 4000 + 1 = 46, so marks stand 460 apart; the + 1 keeps the interval above zero.
    const qint64 range = qint64(maximum()) - minimum();
    setTickInterval(10 * static_cast<int>(range / (10LL * qMax(1, width())) + 1));
    tickMarks_ = QPixmap();
}

void TTrackBar::sliderChange(SliderChange change)
{
    if (change == SliderRangeChange) {
        SpaceTickMarks();
        position_ = qBound(minimum(), position_, maximum());
    }
    // Returns before the base class, which would repaint even with the thumb on the same pixel.
    if (change == SliderValueChange) {
        position_ = value();
        RepaintIfThumbMoved();
        return;
    }
    paintedThumb_ = ThumbPixel();
    QSlider::sliderChange(change);
}

void TTrackBar::resizeEvent(QResizeEvent* event)
{
    SpaceTickMarks();
    paintedThumb_ = ThumbPixel();
    QSlider::resizeEvent(event);
}

void TTrackBar::mousePressEvent(QMouseEvent* event)
{
    setValue(position_);
    QSlider::mousePressEvent(event);
}

void TTrackBar::keyPressEvent(QKeyEvent* event)
{
    // Key steps count from the value: shown at 5000 but last told 4200, a step of 10 would
    // otherwise land on 4210.
    setValue(position_);
    QSlider::keyPressEvent(event);
}

void TTrackBar::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::EnabledChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange: tickMarks_ = QPixmap(); break;
    default: break;
    }
    QSlider::changeEvent(event);
}

void TTrackBar::DrawTickMarks(QPainter& painter, const QStyleOptionSlider& option) const
{
    // The style draws its marks in a darker shade of the window colour, made
    // for a light background; this bar lies on the skin's dark face, so they
    // are drawn here in its text colour, under the thumb's centre at each
    // marked value and as long as the style's own.
    const int thumb = style()->pixelMetric(QStyle::PM_SliderLength, &option, this);
    const int span = style()->pixelMetric(QStyle::PM_SliderSpaceAvailable, &option, this);
    const int mark = style()->pixelMetric(QStyle::PM_SliderTickmarkOffset, &option, this);
    painter.setPen(palette().color(QPalette::WindowText));
    // Counted in 64 bits, so the step past a maximum near the int limit ends the loop instead of
    // overflowing.
    for (qint64 value = minimum(); value <= maximum(); value += tickInterval()) {
        const int x =
            QStyle::sliderPositionFromValue(minimum(), maximum(), int(value), span) + thumb / 2;
        painter.drawLine(x, rect().bottom() - mark, x, rect().bottom() - 1);
    }
}

void TTrackBar::paintEvent(QPaintEvent*)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    if (tickMarks_.isNull()) {
        tickMarks_ = QPixmap(size() * devicePixelRatio());
        tickMarks_.setDevicePixelRatio(devicePixelRatio());
        tickMarks_.fill(Qt::transparent);
        QPainter marks(&tickMarks_);
        DrawTickMarks(marks, option);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, tickMarks_);
    // SC_SliderTickmarks is left out, so the style adds no marks of its own.
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}
