# SPDX-License-Identifier: GPL-3.0-or-later
# The players ours is measured against, set up alike for every benchmark:
# sourced by playback.sh and startup.sh. Each run of a peer gets a HOME of its
# own, so no run sees another's settings, and no session bus. Every player
# starts there as on a user's second start, with the plugin registry it
# wrote on the first.

# audacious keeps its plugin choices in a registry it writes itself: made once
# headless into WORK, then each run enables the SDL output (on SDL's dummy
# driver, which keeps time) and the interface asked for.
PeersSetUp() {
    peers_work=$1
    peers_soundfont=$(readlink -f /usr/share/sounds/sf2/default-GM.sf2 2>/dev/null || true)
    # GStreamer's registry, for ours and gst-play-1.0, made once here.
    if command -v gst-inspect-1.0 >/dev/null; then
        (PeerExport "$peers_work/gst-template"; gst-inspect-1.0 coreelements >/dev/null 2>&1) || true
    fi
    command -v audacious >/dev/null || return 0
    mkdir -p "$peers_work/aud-template"
    HOME=$peers_work/aud-template XDG_CONFIG_HOME=$peers_work/aud-template/.config \
        DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent timeout 20 audacious -H -q \
        >/dev/null 2>&1 || true
    cp "$peers_work/aud-template/.config/audacious/plugin-registry" \
        "$peers_work/audacious-registry" 2>/dev/null || true
}

# Whether a peer can run: "audacious" or "qmmp".
PeerInstalled() {
    command -v "$1" >/dev/null || return 1
    [[ $1 != audacious || -s $peers_work/audacious-registry ]]
}

# Fills HOME ($1) for runs of the peers. audacious runs its skinned Qt
# interface with -Q and its GTK one with -G: each toolkit takes the interface
# enabled for it.
PeerHome() {
    local home=$1
    mkdir -p "$home/.config/audacious" "$home/.qmmp" "$home/run"
    chmod 700 "$home/run"
    if [[ -s $peers_work/audacious-registry ]]; then
        awk '
            /^[a-z]+ \// { kind = $1; path = $2 }
            /^enabled / && kind == "output" { $0 = "enabled " (path ~ /\/sdlout\.so$/) }
            /^enabled / && kind == "iface" { $0 = "enabled " (path ~ /\/(skins-qt|gtkui)\.so$/) }
            { print }' "$peers_work/audacious-registry" >"$home/.config/audacious/plugin-registry"
        printf '[amidiplug]\nfsyn_soundfont_file=%s\n' "$peers_soundfont" \
            >"$home/.config/audacious/config"
    fi
    printf '[Output]\ncurrent_plugin=null\n' >"$home/.qmmp/qmmprc"
    # A registry made under another HOME is stale for the plug-ins that look
    # for effects in the HOME (LADSPA, LV2, frei0r): GStreamer would scan them
    # again as the player starts and write the registry anew, and the writing
    # leaves 2 MB in the player's heap that a user's every later start does
    # not have. Brought up to date here, under the run's own environment.
    if [[ -d $peers_work/gst-template/.cache/gstreamer-1.0 ]]; then
        mkdir -p "$home/.cache"
        cp -r "$peers_work/gst-template/.cache/gstreamer-1.0" "$home/.cache/"
        (PeerExport "$home"; gst-inspect-1.0 coreelements >/dev/null 2>&1) || true
    fi
}

# Exports the environment of a run with HOME $1.
PeerExport() {
    export HOME=$1 XDG_CONFIG_HOME=$1/.config XDG_CACHE_HOME=$1/.cache XDG_RUNTIME_DIR=$1/run \
        DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent SDL_AUDIODRIVER=dummy
}
