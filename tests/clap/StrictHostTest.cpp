// The strict host itself: a small plug-in of this test breaks one rule of the interface at a
// time, and the host must name each one; the same plug-in keeping the rules is never blamed.
#include "ClapHost.h"
#include "ClapPresetIndex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

enum class Fault
{
    None,
    RescanFromProcess,
    RescanInfoWhileActive,
    MarkDirtyFromProcess,
    RequestFlushFromProcess,
    TimerFromProcess,
    EventsOutOfOrder,
    EventPastTheBlock,
    GestureEndWithoutBegin,
    GestureBeganTwice,
    ValueEventOfTheWrongSize,
    UnknownStatus,
    AnswersUnknownExtensions,
};

Fault fault = Fault::None;

struct Misbehaving
{
    clap_plugin_t record{};
    const clap_host_t* host = nullptr;
};

template <class T> const T* Ext(const clap_host_t* host, const char* id)
{
    return static_cast<const T*>(host->get_extension(host, id));
}

void Push(const clap_output_events_t* out, uint16_t type, uint32_t time, uint32_t size = 0)
{
    clap_event_param_value_t event = host::ParamValueEvent(time, 0, 0.5);
    event.header.type = type;
    if (type != CLAP_EVENT_PARAM_VALUE)
        event.header.size = sizeof(clap_event_param_gesture_t);
    if (size)
        event.header.size = size;
    out->try_push(out, &event.header);
}

clap_process_status Process(const clap_plugin_t* plugin, const clap_process_t* process)
{
    const clap_host_t* host = static_cast<Misbehaving*>(plugin->plugin_data)->host;
    const clap_output_events_t* out = process->out_events;
    switch (fault)
    {
    case Fault::RescanFromProcess:
        Ext<clap_host_params_t>(host, CLAP_EXT_PARAMS)->rescan(host, CLAP_PARAM_RESCAN_VALUES);
        break;
    case Fault::MarkDirtyFromProcess:
        Ext<clap_host_state_t>(host, CLAP_EXT_STATE)->mark_dirty(host);
        break;
    case Fault::RequestFlushFromProcess:
        Ext<clap_host_params_t>(host, CLAP_EXT_PARAMS)->request_flush(host);
        break;
    case Fault::TimerFromProcess:
    {
        clap_id id = 0;
        Ext<clap_host_timer_support_t>(host, CLAP_EXT_TIMER_SUPPORT)->register_timer(host, 30, &id);
        break;
    }
    case Fault::EventsOutOfOrder:
        Push(out, CLAP_EVENT_PARAM_VALUE, 5);
        Push(out, CLAP_EVENT_PARAM_VALUE, 2);
        break;
    case Fault::EventPastTheBlock:
        Push(out, CLAP_EVENT_PARAM_VALUE, process->frames_count);
        break;
    case Fault::GestureEndWithoutBegin:
        Push(out, CLAP_EVENT_PARAM_GESTURE_END, 0);
        break;
    case Fault::GestureBeganTwice:
        Push(out, CLAP_EVENT_PARAM_GESTURE_BEGIN, 0);
        Push(out, CLAP_EVENT_PARAM_GESTURE_BEGIN, 1);
        break;
    case Fault::ValueEventOfTheWrongSize:
        Push(out, CLAP_EVENT_PARAM_VALUE, 0, sizeof(clap_event_param_value_t) - 8);
        break;
    case Fault::UnknownStatus:
        return 9;
    default:
        // Keeping the rules: a whole gesture, in order, inside the block.
        Push(out, CLAP_EVENT_PARAM_GESTURE_BEGIN, 0);
        Push(out, CLAP_EVENT_PARAM_VALUE, 1);
        Push(out, CLAP_EVENT_PARAM_GESTURE_END, process->frames_count - 1);
        break;
    }
    return CLAP_PROCESS_CONTINUE;
}

const char* const kFeatures[] = {"audio-effect", nullptr};
const clap_plugin_descriptor_t kDescriptor = {
    CLAP_VERSION, "test.misbehaving", "Misbehaving", "", "", "", "", "1", "", kFeatures};

const clap_plugin_t* Create(const clap_plugin_factory_t*, const clap_host_t* host, const char*)
{
    auto* p = new Misbehaving();
    p->host = host;
    p->record.desc = &kDescriptor;
    p->record.plugin_data = p;
    p->record.init = [](const clap_plugin_t*) { return true; };
    p->record.destroy = [](const clap_plugin_t* plugin)
    { delete static_cast<Misbehaving*>(plugin->plugin_data); };
    p->record.activate = [](const clap_plugin_t* plugin, double, uint32_t, uint32_t)
    {
        if (fault == Fault::RescanInfoWhileActive)
        {
            // Asks for the rescan once the host sees it active: from its first main-thread callback.
            const clap_host_t* h = static_cast<Misbehaving*>(plugin->plugin_data)->host;
            h->request_callback(h);
        }
        return true;
    };
    p->record.deactivate = [](const clap_plugin_t*) {};
    p->record.start_processing = [](const clap_plugin_t*) { return true; };
    p->record.stop_processing = [](const clap_plugin_t*) {};
    p->record.reset = [](const clap_plugin_t*) {};
    p->record.process = Process;
    p->record.get_extension = [](const clap_plugin_t*, const char*) -> const void*
    {
        static const int anything = 0;
        return fault == Fault::AnswersUnknownExtensions ? &anything : nullptr;
    };
    p->record.on_main_thread = [](const clap_plugin_t* plugin)
    {
        const clap_host_t* h = static_cast<Misbehaving*>(plugin->plugin_data)->host;
        if (fault == Fault::RescanInfoWhileActive)
            Ext<clap_host_params_t>(h, CLAP_EXT_PARAMS)->rescan(h, CLAP_PARAM_RESCAN_INFO);
    };
    return &p->record;
}

const clap_plugin_factory_t kFactory = {
    [](const clap_plugin_factory_t*) -> uint32_t { return 1; },
    [](const clap_plugin_factory_t*, uint32_t i) { return i == 0 ? &kDescriptor : nullptr; },
    Create,
};

const clap_plugin_entry_t kEntry = {CLAP_VERSION, [](const char*) { return true; }, [] {},
                                    [](const char* id) -> const void* {
                                        return std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &kFactory
                                                                                            : nullptr;
                                    }};

// Runs the plug-in through one activation with two blocks and an idle of the main thread; the
// host's violations.
std::vector<std::string> Session(Fault chosen)
{
    fault = chosen;
    std::string error;
    auto module = host::ClapModule::FromEntry(&kEntry, "misbehaving", error);
    EXPECT_NE(module, nullptr) << error;
    auto instance = host::ClapInstance::Create(module, "", error);
    EXPECT_NE(instance, nullptr) << error;
    if (!instance)
        return {};
    EXPECT_TRUE(instance->Activate(48000.0, 1, 64));
    float left[64] = {}, right[64] = {};
    float* channels[2] = {left, right};
    clap_audio_buffer_t in{channels, nullptr, 2, 0, 0};
    clap_audio_buffer_t out{channels, nullptr, 2, 0, 0};
    instance->RunAudio(
        [&]
        {
            instance->StartProcessing();
            for (int b = 0; b < 2; ++b)
                instance->Process(&in, 1, &out, 1, 64, nullptr, 0);
            instance->StopProcessing();
        });
    instance->Idle();
    instance->Deactivate();
    fault = Fault::None;
    return instance->Violations();
}

TEST(StrictHostTest, NamesEveryBrokenRuleAndBlamesNoKeptOne)
{
    EXPECT_TRUE(Session(Fault::None).empty());
    const struct
    {
        Fault fault;
        const char* expected;
    } cases[] = {
        {Fault::RescanFromProcess, "params.rescan called off the main thread"},
        {Fault::RescanInfoWhileActive, "params.rescan of the parameter info while active"},
        {Fault::MarkDirtyFromProcess, "state.mark_dirty called off the main thread"},
        {Fault::RequestFlushFromProcess, "params.request_flush called from the audio thread"},
        {Fault::TimerFromProcess, "timer_support.register_timer called off the main thread"},
        {Fault::EventsOutOfOrder, "output events out of time order"},
        {Fault::EventPastTheBlock, "output event outside the block"},
        {Fault::GestureEndWithoutBegin, "gesture end without a begin"},
        {Fault::GestureBeganTwice, "gesture begin on a parameter whose gesture is open"},
        {Fault::ValueEventOfTheWrongSize, "param value event of the wrong size"},
        {Fault::UnknownStatus, "process returned an unknown status"},
        {Fault::AnswersUnknownExtensions, "get_extension answered an unknown id"},
    };
    for (const auto& c : cases)
    {
        const std::vector<std::string> violations = Session(c.fault);
        bool named = false;
        for (const std::string& v : violations)
            named = named || v == c.expected;
        EXPECT_TRUE(named) << "expected \"" << c.expected << "\"" << (violations.empty() ? ", got none" : "");
    }
}

// The host keeps the order itself: no process before start_processing or while inactive, no
// start before activate.
TEST(StrictHostTest, RefusesToDriveAPlugInOutOfOrder)
{
    std::string error;
    auto module = host::ClapModule::FromEntry(&kEntry, "misbehaving", error);
    ASSERT_NE(module, nullptr) << error;
    auto instance = host::ClapInstance::Create(module, "", error);
    ASSERT_NE(instance, nullptr) << error;
    float samples[64] = {};
    float* channels[1] = {samples};
    clap_audio_buffer_t buffer{channels, nullptr, 1, 0, 0};
    instance->RunAudio(
        [&]
        {
            EXPECT_FALSE(instance->StartProcessing()) << "not active";
            EXPECT_EQ(instance->Process(&buffer, 1, &buffer, 1, 64, nullptr, 0), CLAP_PROCESS_ERROR);
        });
    ASSERT_TRUE(instance->Activate(48000.0, 1, 64));
    EXPECT_FALSE(instance->Activate(48000.0, 1, 64)) << "already active";
    instance->RunAudio(
        [&]
        {
            EXPECT_EQ(instance->Process(&buffer, 1, &buffer, 1, 64, nullptr, 0), CLAP_PROCESS_ERROR)
                << "not started";
            ASSERT_TRUE(instance->StartProcessing());
            EXPECT_EQ(instance->Process(&buffer, 1, &buffer, 1, 128, nullptr, 0), CLAP_PROCESS_ERROR)
                << "too long";
            EXPECT_EQ(instance->Process(&buffer, 1, &buffer, 1, 64, nullptr, 0), CLAP_PROCESS_CONTINUE);
            instance->StopProcessing();
        });
    EXPECT_FALSE(instance->StartProcessing()) << "off the audio thread";
    EXPECT_GE(instance->Violations().size(), 5u);
    instance->Deactivate();
}

} // namespace
