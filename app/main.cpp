// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form1.h"
#include "app/mpris.h"
#include "open_files/form2.h"
#include "platform/media/process_setup.h"
#include "platform/window/application.h"
#include "platform/window/just_one.h"
#include "platform/window/session_bus.h"
#include "platform/window/window_system.h"

#include <QApplication>

#include <cstdio>
#include <memory>

namespace {

// Why the program cannot run here, in one line on standard error.
int Refuse(const QString& problem)
{
    std::fprintf(stderr, "%s: %s\n", TJustOne::ProgramFileName().c_str(), qPrintable(problem));
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    OpenStandardStreams();
    SetUpMediaProcess();
    // Before any window: a second instance leaves at once, touching nothing.
    TJustOne justOne(TJustOne::ProgramFileName());
    if (justOne.AnotherInstance())
        return 0;
    if (const QString problem = RaiseFileLimit(); !problem.isEmpty())
        return Refuse(problem);
    // Qt would abort with a core dump where no window can be shown.
    auto windowSystem = std::make_unique<TWindowSystemCheck>();
    if (const QString problem = windowSystem->Problem(); !problem.isEmpty())
        return Refuse(problem);
    LeaveSilentSessionBus();
    TApplication::SetUpWindowSystem();
    QApplication application(argc, argv);
    windowSystem.reset(); // Qt holds a connection of its own now
    TApplication::Initialize();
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
