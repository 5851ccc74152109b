// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

enum TMPDeviceTypes { dtAutoSelect, dtCDAudio };

enum TMPModes { mpNotReady, mpStopped, mpPlaying, mpRecording, mpSeeking, mpPaused, mpOpen };

// The media control interface's time formats, with its numbers.
enum TMPTimeFormats {
    tfMilliseconds = 0,
    tfHMS = 1,
    tfMSF = 2,
    tfFrames = 3,
    tfSMPTE24 = 4,
    tfSMPTE25 = 5,
    tfSMPTE30 = 6,
    tfSMPTE30Drop = 7,
    tfBytes = 8,
    tfSamples = 9,
    tfTMSF = 10,
};

// The control's buttons, in the order the arrow keys walk through them.
enum TMPBtnType { btPlay, btPause, btStop, btNext, btPrev, btStep, btBack, btRecord, btEject };
