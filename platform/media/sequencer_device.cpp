// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/sequencer_device.h"

#include "platform/base/errors.h"
#include "platform/base/file_name.h"
#include "platform/media/midi_file.h"
#include "platform/media/sound_font.h"
#include "platform/media/sound_output.h"
#include "platform/media/synthesizer.h"

#include <QFile>

#include <malloc.h>

SequencerDevice::SequencerDevice(const DeviceSettings& settings)
    : PipelineDevice(settings, tfMilliseconds)
{
}

GstElement* SequencerDevice::Build(const QString& fileName)
{
    // Without a soundfont FluidSynth plays silence and calls that a success;
    // say so instead.
    const QString font =
        FindSoundFont(Settings().soundFontFolders.isEmpty() ? SystemSoundFontFolders()
                                                            : Settings().soundFontFolders);
    if (font.isEmpty())
        RaiseMediaError(QStringLiteral(
            "No General MIDI soundfont is installed; install the package timgm6mb-soundfont "
            "or fluid-soundfont-gm"));
    FileUri(fileName); // says why a name is no file to read
    QFile file;
    if (!OpenRegularFile(file, FileName()))
        throw EMCIDeviceError(QStringLiteral("Cannot open \"%1\"").arg(ShownFileName(fileName)));
    std::variant<MidiSong, QString> song = ReadMidiFile(file.readAll());
    if (const QString* error = std::get_if<QString>(&song))
        throw EMCIDeviceError(*error);
    SetKnownLength(std::get<MidiSong>(song).lengthNs);
    GstElement* source = MakeSynthesizerSource(std::move(std::get<MidiSong>(song)), font);
    GstElement* pipeline = GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new(nullptr)));
    AddElement(pipeline, source);
    try {
        if (!AddSoundOutput(pipeline, source, Settings().audioSink))
            RaiseMediaError(QStringLiteral("GStreamer cannot pass the sound to the output"));
    } catch (...) {
        gst_object_unref(pipeline);
        throw;
    }
    return pipeline;
}

void SequencerDevice::Ready()
{
    // FluidSynth reads the soundfont through structures it frees once the
    // synthesizer holds the instruments, and malloc keeps the freed pages
    // (2 MB for a 6 MB soundfont) unless asked.
    malloc_trim(0);
}
