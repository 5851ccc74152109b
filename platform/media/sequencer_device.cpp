#include "platform/media/sequencer_device.h"

#include "platform/errors.h"
#include "platform/media/sound_font.h"

#include <QFile>

#include <gmodule.h>
#include <malloc.h>

namespace {

// FluidSynth sets libinstpatch up for each synthesizer it makes and takes it
// down with the last one, and each setting-up leaks the type properties it
// registers (about 2.6 kB a MIDI file played). Held set up once, it is set up
// only once. The library is FluidSynth's and is looked up when the first MIDI
// file is played, as FluidSynth's plug-in loads it then: linked into the
// program, it and the sound file libraries it needs (1.3 MB resident) would
// be loaded for every medium. It stays loaded, as FluidSynth leaves it.
void HoldInstpatch()
{
    using Init = void (*)();
    gpointer init = nullptr;
    if (GModule* instpatch = g_module_open("libinstpatch-1.0.so.2", G_MODULE_BIND_LAZY);
        instpatch && g_module_symbol(instpatch, "ipatch_init", &init))
        reinterpret_cast<Init>(init)();
}

// midiparse moves the synthesizer on with a tick every 10 ms besides the
// music's own events, and fluiddec renders the sound up to each as it comes:
// a hundred buffers a second or more, each a trip through the converters, the
// queue to the sink's thread and a wait on the sink's clock, which together
// cost more than the synthesizing. FluidSynth renders in blocks of 64 frames
// however many it is asked for, only as many blocks as the frames asked for
// need, and an event sounds from the first block not yet rendered; so how the
// frames are asked for changes no sample. fluiddec hears a tick only every
// Chunk, and the sound goes on to the sink gathered into buffers of Chunk.
constexpr GstClockTime Chunk = 100 * GST_MSECOND;
constexpr guint8 MidiTick = 0xf9;

// Runs on GStreamer's thread for every event before fluiddec reads it.
GstPadProbeReturn ThinTicks(GstPad*, GstPadProbeInfo* info, gpointer)
{
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    guint8 status = 0;
    // The first event after a start or a seek is where fluiddec starts to
    // render from.
    if (GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DISCONT)
        || gst_buffer_extract(buffer, 0, &status, 1) != 1 || status != MidiTick
        || GST_BUFFER_PTS(buffer) % Chunk == 0)
        return GST_PAD_PROBE_OK;
    return GST_PAD_PROBE_DROP;
}

} // namespace

SequencerDevice::SequencerDevice(const DeviceSettings& settings)
    : PipelineDevice(settings, tfMilliseconds)
{
}

GstElement* SequencerDevice::Build(const QString& fileName)
{
    // Without a soundfont FluidSynth plays silence and GStreamer calls that a
    // success; say so instead.
    const QString font =
        FindSoundFont(settings_.soundFontFolders.isEmpty() ? SystemSoundFontFolders()
                                                           : settings_.soundFontFolders);
    if (font.isEmpty())
        throw EMCIDeviceError(QStringLiteral(
            "No General MIDI soundfont is installed; install the package timgm6mb-soundfont "
            "or fluid-soundfont-gm"));
    soundFont_ = QFile::encodeName(font);
    static const bool instpatchHeld = (HoldInstpatch(), true);
    Q_UNUSED(instpatchHeld);
    GstElement* playbin = MakePlaybin(fileName);
    g_signal_connect(playbin, "element-setup", G_CALLBACK(SetUpElement), this);
    if (GstElement* gather = gst_element_factory_make("audiobuffersplit", nullptr)) {
        g_object_set(gather, "output-buffer-duration", int(Chunk / GST_MSECOND), 1000, nullptr);
        g_object_set(playbin, "audio-filter", gather, nullptr);
    }
    return playbin;
}

void SequencerDevice::Ready()
{
    // FluidSynth reads the soundfont through structures it frees once the
    // synthesizer holds the instruments, on GStreamer's thread, whose malloc
    // arena keeps the freed pages (2 MB for a 6 MB soundfont) unless asked.
    malloc_trim(0);
}

// Runs on GStreamer's thread as playbin makes each element.
void SequencerDevice::SetUpElement(GstElement*, GstElement* element, gpointer device)
{
    GstElementFactory* factory = gst_element_get_factory(element);
    if (!factory || !g_str_equal(GST_OBJECT_NAME(factory), "fluiddec"))
        return;
    auto* sequencer = static_cast<SequencerDevice*>(device);
    g_object_set(element, "soundfont", sequencer->soundFont_.constData(), nullptr);
    GstPad* events = gst_element_get_static_pad(element, "sink");
    gst_pad_add_probe(events, GST_PAD_PROBE_TYPE_BUFFER, ThinTicks, nullptr, nullptr);
    gst_object_unref(events);
    // FluidSynth reads the soundfont as the synthesizer gets ready, and
    // GStreamer takes a synthesizer that cannot get ready for a decoder that
    // does not fit, then says that none is installed. Made ready here, before
    // GStreamer tries it, the synthesizer tells what was wrong.
    if (gst_element_set_state(element, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE)
        sequencer->Pipeline().Refuse(
            QStringLiteral("The General MIDI soundfont %1 could not be read")
                .arg(QFile::decodeName(sequencer->soundFont_)));
}
