// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/synthesizer.h"

#include "platform/base/errors.h"
#include "platform/media/gst_helpers.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <fluidsynth.h>
#include <gmodule.h>
#include <gst/app/gstappsrc.h>
#include <gst/audio/audio.h>
#include <memory>
#include <mutex>
#include <utility>

namespace {

// FluidSynth sets libinstpatch up for each synthesizer it makes and takes it
// down with the last one, and each setting-up leaks the type properties it
// registers (about 2.6 kB a MIDI file played). Held set up once, it is set up
// only once. The library comes with FluidSynth, without a header to call it
// by, and stays loaded as FluidSynth leaves it.
void HoldInstpatch()
{
    using Init = void (*)();
    gpointer init = nullptr;
    if (GModule* instpatch = g_module_open("libinstpatch-1.0.so.2", G_MODULE_BIND_LAZY);
        instpatch && g_module_symbol(instpatch, "ipatch_init", &init))
        reinterpret_cast<Init>(init)();
}

// Taking a borrowed soundfont back from a synthesizer leaves its channels
// without instruments, which FluidSynth warns of once a channel, sixteen
// lines for every MIDI file closed; every other warning is its own.
thread_local bool returningFont = false;

void Log(int level, const char* message, void* data)
{
    if (!returningFont)
        fluid_default_log_function(level, message, data);
}

constexpr int Rate = 44100;
// FluidSynth renders in blocks of 64 frames however many it is asked for, so
// how the frames are asked for changes no sample; a buffer of 100 ms keeps
// the trips through the converters and the sink's queue few.
constexpr gint64 ChunkFrames = Rate / 10;
constexpr int BytesPerFrame = 2 * sizeof(float);

gint64 FramesAt(gint64 nanoseconds)
{
    return gint64(gst_util_uint64_scale_round(nanoseconds, Rate, GST_SECOND));
}

// A synthesizer of FluidSynth's, set up as GStreamer's own FluidSynth element
// set it up, which is how MIDI has always sounded here.
class Synth {
public:
    Synth()
    {
        static const bool prepared =
            (HoldInstpatch(), fluid_set_log_function(FLUID_WARN, Log, nullptr), true);
        Q_UNUSED(prepared);
        settings_ = new_fluid_settings();
        fluid_settings_setnum(settings_, "synth.sample-rate", Rate);
        synth_ = new_fluid_synth(settings_);
        fluid_synth_set_gain(synth_, 0.2f);
        fluid_synth_set_polyphony(synth_, 256);
        fluid_synth_set_interp_method(synth_, -1, FLUID_INTERP_4THORDER);
        fluid_synth_reverb_on(synth_, -1, TRUE);
        fluid_synth_chorus_on(synth_, -1, TRUE);
    }
    ~Synth()
    {
        delete_fluid_synth(synth_);
        delete_fluid_settings(settings_);
    }
    Synth(const Synth&) = delete;
    Synth& operator=(const Synth&) = delete;

    fluid_synth_t* Get() const { return synth_; }

private:
    fluid_settings_t* settings_;
    fluid_synth_t* synth_;
};

// A soundfont as FluidSynth loaded it, held by a synthesizer of its own that
// never plays: a synthesizer that plays a song borrows it.
class LoadedSoundFont {
public:
    explicit LoadedSoundFont(const QString& font) : file_(Identity(font))
    {
        const int id = fluid_synth_sfload(holder_.Get(), QFile::encodeName(font).constData(), TRUE);
        if (id == FLUID_FAILED)
            throw EMCIDeviceError(
                QStringLiteral("The General MIDI soundfont %1 could not be read").arg(font));
        font_ = fluid_synth_get_sfont_by_id(holder_.Get(), id);
    }

    fluid_sfont_t* Font() const { return font_; }
    // The same soundfont file, unchanged since it was loaded: Debian's
    // default is a link that may come to name another font.
    bool Holds(const QString& font) const { return Identity(font) == file_; }

private:
    static std::pair<QString, QDateTime> Identity(const QString& font)
    {
        const QFileInfo file(font);
        return {file.canonicalFilePath(), file.lastModified()};
    }

    const std::pair<QString, QDateTime> file_;
    Synth holder_;
    fluid_sfont_t* font_ = nullptr;
};

// Loading the soundfont is most of what opening a MIDI file takes (about
// 50 ms for a 6 MB font), which a play list of MIDI files would otherwise
// spend as silence between every two entries. So the soundfont of the last
// closed MIDI medium is kept loaded, and the next one with the same soundfont
// borrows it. Each song still plays on a synthesizer made for it, so that it
// sounds as it would from a fresh start, effects and all. What stays
// resident is that one loaded font (about 11 MB for Debian's 6 MB TimGM6mb)
// until another soundfont is loaded or the program ends. A font is lent to
// one song at a time, and kept again only once no streaming thread can
// render with it.
class SpareSoundFont {
public:
    // The kept font if it is this one, else this one loaded.
    static std::unique_ptr<LoadedSoundFont> Take(const QString& font)
    {
        std::unique_ptr<LoadedSoundFont> loaded;
        {
            const std::lock_guard lock(mutex_);
            loaded = std::move(kept_);
        }
        if (loaded && loaded->Holds(font))
            return loaded;
        loaded.reset(); // the other font leaves memory before this one comes in
        return std::make_unique<LoadedSoundFont>(font);
    }

    static void Keep(std::unique_ptr<LoadedSoundFont> loaded)
    {
        const std::lock_guard lock(mutex_);
        kept_ = std::move(loaded);
    }

private:
    static inline std::mutex mutex_;
    static inline std::unique_ptr<LoadedSoundFont> kept_;
};

// FluidSynth's synthesizer and file player for one song. The source's
// streaming thread renders with them; a seek, on the thread that seeks while
// the streaming thread waits, only says where the next rendering starts.
class Synthesizer {
public:
    Synthesizer(MidiSong song, const QString& soundFont)
        : song_(std::move(song)), endFrame_(FramesAt(song_.lengthNs)),
          font_(SpareSoundFont::Take(soundFont))
    {
        fluid_synth_add_sfont(synth_, font_->Font());
        StartPlayer();
    }
    // Runs as the source is finalized, when its streaming thread has stopped.
    ~Synthesizer()
    {
        delete_fluid_player(player_);
        returningFont = true;
        fluid_synth_remove_sfont(synth_, font_->Font());
        returningFont = false;
        synthOwner_.reset(); // with the voices that still read the font
        SpareSoundFont::Keep(std::move(font_));
    }
    Synthesizer(const Synthesizer&) = delete;
    Synthesizer& operator=(const Synthesizer&) = delete;

    static void NeedData(GstAppSrc* source, guint, gpointer synthesizer)
    {
        static_cast<Synthesizer*>(synthesizer)->Render(source);
    }

    static gboolean SeekData(GstAppSrc*, guint64 nanoseconds, gpointer synthesizer)
    {
        static_cast<Synthesizer*>(synthesizer)->seekFrame_ = FramesAt(gint64(nanoseconds));
        return TRUE;
    }

    static void Delete(gpointer synthesizer) { delete static_cast<Synthesizer*>(synthesizer); }

private:
    // The player reads the song into a copy of its own; the song's bytes are
    // kept for a start anew.
    void StartPlayer()
    {
        if (player_)
            delete_fluid_player(player_);
        player_ = new_fluid_player(synth_);
        fluid_player_add_mem(player_, song_.smf.constData(), song_.smf.size());
        fluid_player_play(player_);
    }

    // Runs on the source's streaming thread.
    void Render(GstAppSrc* source)
    {
        if (const gint64 seek = seekFrame_.exchange(-1); seek >= 0 && seek != frame_) {
            frame_ = seek;
            if (frame_ < endFrame_)
                MovePlayer();
        }
        if (frame_ >= endFrame_) {
            gst_app_src_end_of_stream(source);
            return;
        }
        const gint64 frames = qMin(ChunkFrames, endFrame_ - frame_);
        GstBuffer* buffer = gst_buffer_new_allocate(nullptr, frames * BytesPerFrame, nullptr);
        GstMapInfo map;
        gst_buffer_map(buffer, &map, GST_MAP_WRITE);
        fluid_synth_write_float(synth_, int(frames), map.data, 0, 2, map.data, 1, 2);
        gst_buffer_unmap(buffer, &map);
        const GstClockTime start = gst_util_uint64_scale(frame_, GST_SECOND, Rate);
        GST_BUFFER_PTS(buffer) = start;
        GST_BUFFER_DURATION(buffer) =
            gst_util_uint64_scale(frame_ + frames, GST_SECOND, Rate) - start;
        GST_BUFFER_OFFSET(buffer) = frame_;
        GST_BUFFER_OFFSET_END(buffer) = frame_ + frames;
        frame_ += frames;
        gst_app_src_push_buffer(source, buffer);
    }

    // The player moves by ticks: to the last tick at or before the frame,
    // and then renders on to the frame itself, so that what follows sounds
    // when the tempo map says, however long a tick lasts.
    void MovePlayer()
    {
        const qint64 tick = MidiTickAt(song_, gst_util_uint64_scale(frame_, GST_SECOND, Rate));
        // FluidSynth's seek strikes no note of the tick it lands on: back at
        // the start, the song's first notes would be lost, so the player
        // starts the song anew there.
        if (tick == 0) {
            fluid_synth_all_sounds_off(synth_, -1);
            StartPlayer();
        } else {
            fluid_player_seek(player_, int(tick));
        }
        gint64 skip = frame_ - FramesAt(MidiTickTime(song_, tick));
        std::vector<float> dropped(ChunkFrames * 2);
        for (; skip > 0; skip -= ChunkFrames) {
            const int frames = int(qMin(skip, ChunkFrames));
            fluid_synth_write_float(synth_, frames, dropped.data(), 0, 2, dropped.data(), 1, 2);
        }
    }

    MidiSong song_;
    const gint64 endFrame_;
    std::unique_ptr<LoadedSoundFont> font_;
    std::unique_ptr<Synth> synthOwner_ = std::make_unique<Synth>();
    fluid_synth_t* const synth_ = synthOwner_->Get();
    fluid_player_t* player_ = nullptr;
    gint64 frame_ = 0; // the next to render, from the song's start
    std::atomic<gint64> seekFrame_ = -1;
};

} // namespace

GstElement* MakeSynthesizerSource(MidiSong song, const QString& soundFont)
{
    const gint64 length = song.lengthNs;
    auto synthesizer = std::make_unique<Synthesizer>(std::move(song), soundFont);
    GstElement* source = MakeElement("appsrc");
    GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, GST_AUDIO_NE(F32),
                                        "rate", G_TYPE_INT, Rate, "channels", G_TYPE_INT, 2,
                                        "layout", G_TYPE_STRING, "interleaved", nullptr);
    g_object_set(source, "caps", caps, "format", GST_FORMAT_TIME, nullptr);
    gst_caps_unref(caps);
    gst_app_src_set_stream_type(GST_APP_SRC(source), GST_APP_STREAM_TYPE_SEEKABLE);
    gst_app_src_set_duration(GST_APP_SRC(source), length);
    GstAppSrcCallbacks callbacks = {};
    callbacks.need_data = Synthesizer::NeedData;
    callbacks.seek_data = Synthesizer::SeekData;
    // The source owns the synthesizer: it renders until the source stops.
    gst_app_src_set_callbacks(GST_APP_SRC(source), &callbacks, synthesizer.release(),
                              Synthesizer::Delete);
    return source;
}
