#include "platform/media/process_setup.h"

#include <QByteArray>

void SetUpMediaProcess()
{
    // FluidSynth shares the loading of a soundfont among OpenMP's threads,
    // which by default then spin in wait of more work: about 0.3 s of CPU for
    // every MIDI file opened on a machine of 15 cores, more than ten seconds
    // of its music cost to play. Passive threads sleep at once; the loading
    // takes no longer. The library reads the setting as it loads, and
    // setting the environment is safe only while no other thread reads it.
    // A user's own choice stands.
    if (!qEnvironmentVariableIsSet("OMP_WAIT_POLICY"))
        qputenv("OMP_WAIT_POLICY", QByteArrayLiteral("passive"));
}
