// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/controls/announcer.h"

#include <QPixmap>
#include <QSlider>

class QPainter;
class QStyleOptionSlider;

// The position bar: a horizontal slider with a tick mark every 10 units below
// it. Playback moves it a hundred times a second by values that mostly stay
// within one pixel, so it repaints only when its thumb really moves; and where
// marks every 10 units would lie closer than a pixel (a track counted in
// milliseconds or bytes), it marks every multiple of 10 that keeps them apart,
// so painting does not grow with the length.
//
// Its position, which playback sets, shows at once; its value, which screen
// readers read, follows the position at most once a second, as a slider's
// value follows its thumb only on release when it does not track. A value
// set by the user shows at once and is told at once; from code, set the
// position, since a value equal to the one last told changes nothing.
class TTrackBar : public QSlider {
    Q_OBJECT
public:
    explicit TTrackBar(QWidget* parent);

    int Position() const { return position_; }
    // Clamped to the bar's range, as a value is.
    void SetPosition(int position);

protected:
    void initStyleOption(QStyleOptionSlider* option) const override;
    void sliderChange(SliderChange change) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The user moves the bar from where it shows.
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int ThumbPixel() const;
    void RepaintIfThumbMoved();
    void SpaceTickMarks();
    void DrawTickMarks(QPainter& painter, const QStyleOptionSlider& option) const;

    int position_ = 0;
    int paintedThumb_ = -1;
    // Hundreds of lines that change only with the range, the size or the
    // look, while the thumb moves several times a second: they are drawn once
    // into this picture, which is dropped when they may change.
    QPixmap tickMarks_;
    TAnnouncer announcer_;
};
