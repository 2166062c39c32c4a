#include "platform/linux/PulseSinkWatch.h"

#include <pulse/pulseaudio.h>

namespace kelo::platform {

PulseSinkWatch::PulseSinkWatch(std::function<void()> changed) : changed_(std::move(changed)) {
    loop_ = pa_threaded_mainloop_new();
    if (!loop_)
        return;
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Kelo");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "kelo");
    context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), "Kelo", props);
    pa_proplist_free(props);
    if (!context_)
        return;
    pa_context_set_state_callback(context_, &PulseSinkWatch::onState, this);
    // Never starts a server: without one there is nothing to follow.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return;
    pa_threaded_mainloop_start(loop_);
}

PulseSinkWatch::~PulseSinkWatch() {
    // The loop's thread ends first, so no callback runs while we take it apart.
    if (loop_)
        pa_threaded_mainloop_stop(loop_);
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_set_subscribe_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
    }
    if (loop_)
        pa_threaded_mainloop_free(loop_);
}

void PulseSinkWatch::onState(pa_context* context, void* self) {
    auto* watch = static_cast<PulseSinkWatch*>(self);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY: {
        watch->wasReady_ = true;
        pa_context_set_subscribe_callback(
            context,
            [](pa_context* c, pa_subscription_event_type_t type, std::uint32_t index, void* s) {
                onEvent(c, int(type), index, s);
            },
            self);
        auto mask = pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER);
        if (pa_operation* op = pa_context_subscribe(context, mask, nullptr, nullptr))
            pa_operation_unref(op);
        break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        // The server went away: the main thread finds out what is left. It is
        // not asked for again here; the next opening of the dashboard does.
        if (watch->wasReady_)
            watch->notify();
        break;
    default:
        break;
    }
}

void PulseSinkWatch::onEvent(pa_context*, int type, std::uint32_t, void* self) {
    const int facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    // A sink's volume or mute changed, or the server chose another default sink.
    if (facility == PA_SUBSCRIPTION_EVENT_SINK || facility == PA_SUBSCRIPTION_EVENT_SERVER)
        static_cast<PulseSinkWatch*>(self)->notify();
}

void PulseSinkWatch::notify() {
    if (pending_.exchange(true))
        return;
    QMetaObject::invokeMethod(
        &receiver_,
        [this] {
            pending_ = false;
            if (changed_)
                changed_();
        },
        Qt::QueuedConnection);
}

} // namespace kelo::platform
