/*
 * A horizontal slider that skips the repaint for a value change leaving its thumb on the same
 * pixel, and respaces its ticks when range or width changes.
 */
#include "platform/track_bar.h"

#include <QStyle>

TTrackBar::TTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    setTickPosition(QSlider::TicksBelow);
    SpaceTickMarks();
}

int TTrackBar::ThumbPixel() const
{
    return QStyle::sliderPositionFromValue(minimum(), maximum(), value(), width());
}

void TTrackBar::SpaceTickMarks()
{
    const qint64 range = qint64(maximum()) - minimum();
    // Range 5000 at width 100 gives 10 * (5 + 1) = 60, which keeps marks over a pixel apart.
    setTickInterval(10 * static_cast<int>(range / (10LL * qMax(1, width())) + 1));
}

void TTrackBar::sliderChange(SliderChange change)
{
    if (change == SliderRangeChange)
        SpaceTickMarks();
    if (change == SliderValueChange && ThumbPixel() == paintedThumb_)
        return;
    paintedThumb_ = ThumbPixel();
    QSlider::sliderChange(change);
}

void TTrackBar::resizeEvent(QResizeEvent* event)
{
    SpaceTickMarks();
    paintedThumb_ = ThumbPixel();
    QSlider::resizeEvent(event);
}
