#pragma once

#include <QPixmap>
#include <QWidget>

// A picture on a window's surface. It takes its picture's size, and paints
// only inside its window's outline: on window systems where an outline cuts
// only the input, the pixels outside it must not show either.
class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent);
    void SetPicture(const QPixmap& picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
};
