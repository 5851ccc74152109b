// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/filter_combo_box.h"

#include "platform/files/file_list_box.h"
#include "platform/window/application.h"

TFilterComboBox::TFilterComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    // activated is the user's pick, from the drop-down list or the keys on
    // the closed box, also of the entry already shown.
    connect(this, &QComboBox::activated, this,
            [this](int index) { TApplication::Guard([this, index] { Picked(index); }); });
}

void TFilterComboBox::SetFilter(const QString& filter)
{
    clear();
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        addItem(parts[i], parts[i + 1]);
}

void TFilterComboBox::Picked(int index)
{
    if (fileList_)
        fileList_->SetMask(itemData(index).toString());
    emit Change();
}
