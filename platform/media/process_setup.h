// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// How the process is set up before anything else runs, while it has a single
// thread, in the order main calls them.

// Standard input, output and error that the program was started without are
// opened on /dev/null. Otherwise the next files opened take their numbers,
// the X server's connection among them, and whatever is written to standard
// error goes into that file.
void OpenStandardStreams();

// Settings the media libraries read from the process as they load.
void SetUpMediaProcess();

// Raises the limit on open files as far as the system allows, as desktop
// programs do, since a pipeline holds several and the system's default is
// small; says in one line why the program cannot run when even that leaves
// too few for the windows and a medium, and is empty otherwise.
QString RaiseFileLimit();
