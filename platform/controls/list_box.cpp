// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls/list_box.h"

#include <QKeyEvent>

// Lets the base class handle the key, then selects the row that is current afterwards if it is not
// selected yet. The order matters, because only the base class's handling decides which row that
// is.
TListBox::TListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
}

void TListBox::keyPressEvent(QKeyEvent* event)
{
    QListWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (QListWidgetItem* current = currentItem(); current && !current->isSelected())
            setCurrentItem(current, QItemSelectionModel::ClearAndSelect);
        break;
    default: break;
    }
}
