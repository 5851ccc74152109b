// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QColor>

// The light colours of LED text buttons.
inline const QColor ledBlue{0x30, 0x70, 0xff};

// The button's looks, one at a time.
enum TAccessBtnLook { alIdle, alHover, alPressed, alDisabled };

// A small LED text button: a rounded face with an indicator light at its left
// end and its caption beside it. It takes no keyboard focus. Idle it shows a
// grey caption and its light on; under the pointer a black caption and a
// brighter light; held down its light goes out; disabled it shows an
// engraved caption, the light off, and ignores the mouse. Pressing and
// clicking are QAbstractButton's; the caption is its text, which screen
// readers read as the button's name.
class TAccessBtn : public QAbstractButton {
    Q_OBJECT
public:
    explicit TAccessBtn(QWidget* parent);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
    void SetLedColor(const QColor& color);
    TAccessBtnLook Look() const;

signals:
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QColor ledColor_ = ledBlue;
    bool hover_ = false;
};
