// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/measure.h"

#include <QByteArray>

#include <fstream>
#include <string>

namespace {

// The name must stand at the very start of a line with its colon, so a longer name sharing the
// prefix is passed over. std::stol skips the padding and stops before the unit: "VmRSS:    5120
// kB" gives 5120.
long StatusKiB(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + (pid ? std::to_string(pid) : std::string("self")) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ':', 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    return -1;
}

} // namespace

long ResidentKiB(pid_t pid)
{
    return StatusKiB(pid, "VmRSS");
}

long PeakResidentKiB(pid_t pid)
{
    return StatusKiB(pid, "VmHWM");
}

void DefaultToOffscreen()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
