// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/controls/picture_file.h"

#include <QWidget>

// A picture on a window's surface, read from a file when first painted. It
// takes its picture's size, and paints
// only inside its window's outline: on window systems where an outline cuts
// only the input, the pixels outside it must not show either.
class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent);
    void SetPicture(const QString& fileName);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TPictureFile picture_;
};
