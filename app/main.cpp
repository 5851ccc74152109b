#include "app/form1.h"
#include "open_files/form2.h"
#include "platform/application.h"
#include "platform/just_one.h"
#include "platform/mpris.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Before any window: a second instance leaves at once, touching nothing.
    TJustOne justOne(TJustOne::ProgramFileName());
    if (justOne.AnotherInstance())
        return 0;

    QApplication application(argc, argv);
    TApplication::Instance().SetTitle(QStringLiteral("Tunovar"));
    TForm1 form1;
    TForm2 form2(form1);
    form1.Form2 = &form2;
    // Without a session bus the player runs on without the desktop's media keys.
    TMpris mpris(form1.MprisControls());
    mpris.Register(QDBusConnection::sessionBus());
    form1.show();
    application.exec();
    return 0;
}
