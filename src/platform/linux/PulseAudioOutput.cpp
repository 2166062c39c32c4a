/*
 * Talks to the sound server synchronously. Each public call connects on demand through connect(),
 * which reuses a context that is still ready. It then issues one libpulse operation and runs its
 * own pa_mainloop in iterateUntil until the operation ends or kTimeout passes. defaultSink looks
 * up the default sink's name, then that sink's volume and mute, and the setters act on the sink it
 * returns. Change notifications come from the separate PulseSinkWatch held in watch_.
 */
#include "platform/linux/PulseAudioOutput.h"

#include "platform/linux/PulseSinkWatch.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cmath>

namespace kelo::platform {

// The default sink as last queried: its name addresses the set calls and volume keeps each
// channel's level.
struct PulseAudioOutput::Sink {
    std::string name;
    pa_cvolume volume{};
    bool muted = false;
};

PulseAudioOutput::PulseAudioOutput() = default;

PulseAudioOutput::~PulseAudioOutput() {
    watch_.reset();
    disconnect();
}

void PulseAudioOutput::followChanges(std::function<void()> changed) {
    watch_ = std::make_unique<PulseSinkWatch>(std::move(changed));
}

void PulseAudioOutput::stopFollowing() {
    watch_.reset();
}

void PulseAudioOutput::disconnect() {
    if (context_) {
        // The context is released before the loop whose API it was created on.
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    if (loop_) {
        pa_mainloop_free(loop_);
        loop_ = nullptr;
    }
}

bool PulseAudioOutput::iterateUntil(const std::function<bool()>& done) {
    // One deadline covers the whole wait, so each pass polls only for the time still left and the
    // total never exceeds kTimeout.
    auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (!done()) {
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        if (pa_mainloop_prepare(loop_, int(left.count())) < 0 || pa_mainloop_poll(loop_) < 0 ||
            pa_mainloop_dispatch(loop_) < 0)
            return false;
    }
    return true;
}

bool PulseAudioOutput::connect() {
    if (context_ && pa_context_get_state(context_) == PA_CONTEXT_READY)
        return true;
    // A server that went away, or never answered: start over.
    disconnect();
    loop_ = pa_mainloop_new();
    if (!loop_)
        return false;
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Kelo");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "kelo");
    context_ = pa_context_new_with_proplist(pa_mainloop_get_api(loop_), "Kelo", props);
    pa_proplist_free(props);
    if (!context_ || pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        disconnect();
        return false;
    }
    bool settled = iterateUntil([this] {
        auto s = pa_context_get_state(context_);
        // Stops once the context is ready or has failed or terminated; any other state is still
        // connecting.
        return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
    });
    if (!settled || pa_context_get_state(context_) != PA_CONTEXT_READY) {
        disconnect();
        return false;
    }
    return true;
}

bool PulseAudioOutput::finish(pa_operation* op) {
    if (!op)
        return false;
    bool done = iterateUntil([&] {
        return pa_operation_get_state(op) != PA_OPERATION_RUNNING ||
               !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_));
    });
    // Only a DONE state counts as success; a timed-out operation is cancelled, and the reference
    // is dropped either way.
    bool ok = done && pa_operation_get_state(op) == PA_OPERATION_DONE;
    if (!done)
        pa_operation_cancel(op);
    pa_operation_unref(op);
    return ok;
}

std::optional<PulseAudioOutput::Sink> PulseAudioOutput::defaultSink() {
    if (!connect())
        return std::nullopt;
    std::string name;
    auto onServer = [](pa_context*, const pa_server_info* info, void* user) {
        if (info && info->default_sink_name)
            *static_cast<std::string*>(user) = info->default_sink_name;
    };
    if (!finish(pa_context_get_server_info(context_, onServer, &name)) || name.empty())
        return std::nullopt;

    std::optional<Sink> sink;
    auto onSink = [](pa_context*, const pa_sink_info* info, int eol, void* user) {
        // Called with eol 0 for each matching sink and again with eol set at the end; only the
        // entry call fills the result, so an unknown name leaves it empty and none is returned.
        if (eol == 0 && info) {
            auto* out = static_cast<std::optional<Sink>*>(user);
            *out = Sink{info->name ? info->name : "", info->volume, info->mute != 0};
        }
    };
    if (!finish(pa_context_get_sink_info_by_name(context_, name.c_str(), onSink, &sink)))
        return std::nullopt;
    if (sink && (sink->name.empty() || !pa_cvolume_valid(&sink->volume)))
        return std::nullopt;
    return sink;
}

std::optional<AudioOutputState> PulseAudioOutput::defaultOutput() {
    auto sink = defaultSink();
    if (!sink)
        return std::nullopt;
    AudioOutputState state;
    // Reports the loudest channel relative to PA_VOLUME_NORM: channels at 0.5 and 0.8 of it give
    // 0.8, and a boosted sink can exceed 1.0.
    state.volume = double(pa_cvolume_max(&sink->volume)) / double(PA_VOLUME_NORM);
    state.muted = sink->muted;
    state.hasMute = true; // every pulse sink can be muted, in software at least
    return state;
}

namespace {
void onSuccess(pa_context*, int success, void* user) {
    *static_cast<bool*>(user) = success != 0;
}
} // namespace

bool PulseAudioOutput::setVolume(double volume) {
    if (!std::isfinite(volume))
        return false;
    auto sink = defaultSink();
    if (!sink)
        return false;
    // Clamping to 0..1 never boosts past normal; 0.5 gives lround(0.5 * 65536) = 32768.
    auto target = pa_volume_t(std::lround(std::clamp(volume, 0.0, 1.0) * PA_VOLUME_NORM));
    pa_cvolume scaled = sink->volume;
    // Scaling sets the loudest channel to target and the others in proportion, keeping the balance
    // between channels.
    pa_cvolume_scale(&scaled, target);
    bool ok = false;
    // Needs both the operation to finish and the server's success flag set by onSuccess.
    return finish(pa_context_set_sink_volume_by_name(context_, sink->name.c_str(), &scaled,
                                                     onSuccess, &ok)) &&
           ok;
}

bool PulseAudioOutput::setMuted(bool muted) {
    auto sink = defaultSink();
    if (!sink)
        return false;
    bool ok = false;
    return finish(pa_context_set_sink_mute_by_name(context_, sink->name.c_str(), muted ? 1 : 0,
                                                   onSuccess, &ok)) &&
           ok;
}

} // namespace kelo::platform
