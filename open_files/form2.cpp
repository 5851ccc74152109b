#include "open_files/form2.h"

#include "app/form1.h"
#include "platform/errors.h"

#include <QListWidget>

int TPlayListEntries::Count() const
{
    return list_->count();
}

QString TPlayListEntries::At(int index) const
{
    if (index < 0 || index >= list_->count())
        throw EListError::IndexOutOfBounds(index);
    return list_->item(index)->text();
}

TForm2::TForm2(TForm1& form1) : QDialog(&form1, Qt::Window | Qt::FramelessWindowHint), form1_(form1)
{
    setFixedSize(484, 311);
    ListBox1 = new QListWidget(this);
    ListBox1->setGeometry(226, 200, 241, 73);
}

void TForm2::EnterSingleFileMode()
{
    ListBox1->clear();
    form1_.PlayListMode = false;
}

void TForm2::EnterPlayListMode()
{
    ListBox1->clear();
    form1_.PlayListMode = true;
}

int TForm2::ShowModal()
{
    return exec();
}

void TForm2::SetModalResult(int result)
{
    done(result);
}

QString TForm2::ChosenFileName() const
{
    throw EListError::IndexOutOfBounds(-1);
}
