// Our CLAP declarations against the published interface, in one table: every id string, the
// interface version, the constants we use, and the size and field offsets of every record. The
// same table runs natively (LP64) and under Wine (LLP64), where the layout must be the same.
#include "ClapInterface.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace
{

struct Fact
{
    const char* name;
    std::string declared;
    std::string published;
};

std::string Number(long long value)
{
    return std::to_string(value);
}

#define ID(name, text)                                                                                       \
    {                                                                                                        \
#name, name, text                                                                                    \
    }
#define VALUE(name, value)                                                                                   \
    {                                                                                                        \
#name, Number(static_cast <long long>(name)), Number(value)                                          \
    }
#define SIZE(type, bytes)                                                                                    \
    {                                                                                                        \
        "sizeof " #type, Number(sizeof(type)), Number(bytes)                                                 \
    }
#define AT(type, field, offset)                                                                              \
    {                                                                                                        \
#type "." #field, Number(offsetof(type, field)), Number(offset)                                      \
    }

TEST(ClapFactsTest, DeclarationsMatchThePublishedInterface)
{
    const Fact facts[] = {
        VALUE(CLAP_VERSION.major, 1),
        VALUE(CLAP_VERSION.minor, 2),
        VALUE(CLAP_VERSION.revision, 0),
        VALUE(sizeof(bool), 1),
        ID(CLAP_PLUGIN_FACTORY_ID, "clap.plugin-factory"),
        ID(CLAP_PRESET_DISCOVERY_FACTORY_ID, "clap.preset-discovery-factory/2"),
        ID(CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT, "clap.preset-discovery-factory/draft-2"),
        ID(CLAP_EXT_AUDIO_PORTS, "clap.audio-ports"),
        ID(CLAP_EXT_PARAMS, "clap.params"),
        ID(CLAP_EXT_STATE, "clap.state"),
        ID(CLAP_EXT_LATENCY, "clap.latency"),
        ID(CLAP_EXT_RENDER, "clap.render"),
        ID(CLAP_EXT_GUI, "clap.gui"),
        ID(CLAP_EXT_TIMER_SUPPORT, "clap.timer-support"),
        ID(CLAP_EXT_POSIX_FD_SUPPORT, "clap.posix-fd-support"),
        ID(CLAP_EXT_THREAD_CHECK, "clap.thread-check"),
        ID(CLAP_EXT_PRESET_LOAD, "clap.preset-load/2"),
        ID(CLAP_EXT_PRESET_LOAD_COMPAT, "clap.preset-load.draft/2"),
        ID(CLAP_PORT_MONO, "mono"),
        ID(CLAP_PORT_STEREO, "stereo"),
        ID(CLAP_WINDOW_API_WIN32, "win32"),
        ID(CLAP_WINDOW_API_X11, "x11"),
        ID(CLAP_WINDOW_API_COCOA, "cocoa"),
        ID(CLAP_WINDOW_API_WAYLAND, "wayland"),
        VALUE(CLAP_NAME_SIZE, 256),
        VALUE(CLAP_PATH_SIZE, 1024),
        VALUE(CLAP_INVALID_ID, 0xFFFFFFFFll),
        VALUE(CLAP_PROCESS_ERROR, 0),
        VALUE(CLAP_PROCESS_CONTINUE, 1),
        VALUE(CLAP_PROCESS_CONTINUE_IF_NOT_QUIET, 2),
        VALUE(CLAP_PROCESS_TAIL, 3),
        VALUE(CLAP_PROCESS_SLEEP, 4),
        VALUE(CLAP_CORE_EVENT_SPACE_ID, 0),
        VALUE(CLAP_EVENT_IS_LIVE, 1),
        VALUE(CLAP_EVENT_DONT_RECORD, 2),
        VALUE(CLAP_EVENT_NOTE_ON, 0),
        VALUE(CLAP_EVENT_PARAM_VALUE, 5),
        VALUE(CLAP_EVENT_PARAM_MOD, 6),
        VALUE(CLAP_EVENT_PARAM_GESTURE_BEGIN, 7),
        VALUE(CLAP_EVENT_PARAM_GESTURE_END, 8),
        VALUE(CLAP_EVENT_TRANSPORT, 9),
        VALUE(CLAP_EVENT_MIDI, 10),
        VALUE(CLAP_EVENT_MIDI_SYSEX, 11),
        VALUE(CLAP_EVENT_MIDI2, 12),
        VALUE(CLAP_TRANSPORT_IS_PLAYING, 16),
        VALUE(CLAP_BEATTIME_FACTOR, 1ll << 31),
        VALUE(CLAP_AUDIO_PORT_IS_MAIN, 1),
        VALUE(CLAP_AUDIO_PORT_SUPPORTS_64BITS, 2),
        VALUE(CLAP_AUDIO_PORT_PREFERS_64BITS, 4),
        VALUE(CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE, 8),
        VALUE(CLAP_PARAM_IS_STEPPED, 1),
        VALUE(CLAP_PARAM_IS_HIDDEN, 4),
        VALUE(CLAP_PARAM_IS_READONLY, 8),
        VALUE(CLAP_PARAM_IS_BYPASS, 16),
        VALUE(CLAP_PARAM_IS_AUTOMATABLE, 32),
        VALUE(CLAP_PARAM_IS_MODULATABLE, 1024),
        VALUE(CLAP_PARAM_REQUIRES_PROCESS, 1 << 15),
        VALUE(CLAP_PARAM_IS_ENUM, 1 << 16),
        VALUE(CLAP_PARAM_RESCAN_VALUES, 1),
        VALUE(CLAP_PARAM_RESCAN_TEXT, 2),
        VALUE(CLAP_PARAM_RESCAN_INFO, 4),
        VALUE(CLAP_PARAM_RESCAN_ALL, 8),
        VALUE(CLAP_PARAM_CLEAR_ALL, 1),
        VALUE(CLAP_RENDER_REALTIME, 0),
        VALUE(CLAP_RENDER_OFFLINE, 1),
        VALUE(CLAP_POSIX_FD_READ, 1),
        VALUE(CLAP_POSIX_FD_WRITE, 2),
        VALUE(CLAP_POSIX_FD_ERROR, 4),
        VALUE(CLAP_PRESET_DISCOVERY_LOCATION_FILE, 0),
        VALUE(CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, 1),
        VALUE(CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT, 1),
        VALUE(CLAP_PRESET_DISCOVERY_IS_USER_CONTENT, 2),

        SIZE(clap_version_t, 12),
        AT(clap_version_t, minor, 4),
        AT(clap_version_t, revision, 8),

        SIZE(clap_plugin_entry_t, 40),
        AT(clap_plugin_entry_t, init, 16),
        AT(clap_plugin_entry_t, deinit, 24),
        AT(clap_plugin_entry_t, get_factory, 32),

        SIZE(clap_plugin_factory_t, 24),
        AT(clap_plugin_factory_t, get_plugin_descriptor, 8),
        AT(clap_plugin_factory_t, create_plugin, 16),

        SIZE(clap_plugin_descriptor_t, 88),
        AT(clap_plugin_descriptor_t, id, 16),
        AT(clap_plugin_descriptor_t, name, 24),
        AT(clap_plugin_descriptor_t, vendor, 32),
        AT(clap_plugin_descriptor_t, url, 40),
        AT(clap_plugin_descriptor_t, manual_url, 48),
        AT(clap_plugin_descriptor_t, support_url, 56),
        AT(clap_plugin_descriptor_t, version, 64),
        AT(clap_plugin_descriptor_t, description, 72),
        AT(clap_plugin_descriptor_t, features, 80),

        SIZE(clap_plugin_t, 96),
        AT(clap_plugin_t, plugin_data, 8),
        AT(clap_plugin_t, init, 16),
        AT(clap_plugin_t, destroy, 24),
        AT(clap_plugin_t, activate, 32),
        AT(clap_plugin_t, deactivate, 40),
        AT(clap_plugin_t, start_processing, 48),
        AT(clap_plugin_t, stop_processing, 56),
        AT(clap_plugin_t, reset, 64),
        AT(clap_plugin_t, process, 72),
        AT(clap_plugin_t, get_extension, 80),
        AT(clap_plugin_t, on_main_thread, 88),

        SIZE(clap_host_t, 88),
        AT(clap_host_t, host_data, 16),
        AT(clap_host_t, name, 24),
        AT(clap_host_t, vendor, 32),
        AT(clap_host_t, url, 40),
        AT(clap_host_t, version, 48),
        AT(clap_host_t, get_extension, 56),
        AT(clap_host_t, request_restart, 64),
        AT(clap_host_t, request_process, 72),
        AT(clap_host_t, request_callback, 80),

        SIZE(clap_event_header_t, 16),
        AT(clap_event_header_t, time, 4),
        AT(clap_event_header_t, space_id, 8),
        AT(clap_event_header_t, type, 10),
        AT(clap_event_header_t, flags, 12),

        SIZE(clap_event_param_value_t, 56),
        AT(clap_event_param_value_t, param_id, 16),
        AT(clap_event_param_value_t, cookie, 24),
        AT(clap_event_param_value_t, note_id, 32),
        AT(clap_event_param_value_t, port_index, 36),
        AT(clap_event_param_value_t, channel, 38),
        AT(clap_event_param_value_t, key, 40),
        AT(clap_event_param_value_t, value, 48),
        SIZE(clap_event_param_mod_t, 56),
        AT(clap_event_param_mod_t, amount, 48),

        SIZE(clap_event_param_gesture_t, 20),
        AT(clap_event_param_gesture_t, param_id, 16),

        SIZE(clap_event_transport_t, 104),
        AT(clap_event_transport_t, flags, 16),
        AT(clap_event_transport_t, song_pos_beats, 24),
        AT(clap_event_transport_t, song_pos_seconds, 32),
        AT(clap_event_transport_t, tempo, 40),
        AT(clap_event_transport_t, tempo_inc, 48),
        AT(clap_event_transport_t, loop_start_beats, 56),
        AT(clap_event_transport_t, loop_end_seconds, 80),
        AT(clap_event_transport_t, bar_start, 88),
        AT(clap_event_transport_t, bar_number, 96),
        AT(clap_event_transport_t, tsig_num, 100),
        AT(clap_event_transport_t, tsig_denom, 102),

        SIZE(clap_input_events_t, 24),
        AT(clap_input_events_t, size, 8),
        AT(clap_input_events_t, get, 16),
        SIZE(clap_output_events_t, 16),
        AT(clap_output_events_t, try_push, 8),

        SIZE(clap_audio_buffer_t, 32),
        AT(clap_audio_buffer_t, data64, 8),
        AT(clap_audio_buffer_t, channel_count, 16),
        AT(clap_audio_buffer_t, latency, 20),
        AT(clap_audio_buffer_t, constant_mask, 24),

        SIZE(clap_process_t, 64),
        AT(clap_process_t, frames_count, 8),
        AT(clap_process_t, transport, 16),
        AT(clap_process_t, audio_inputs, 24),
        AT(clap_process_t, audio_outputs, 32),
        AT(clap_process_t, audio_inputs_count, 40),
        AT(clap_process_t, audio_outputs_count, 44),
        AT(clap_process_t, in_events, 48),
        AT(clap_process_t, out_events, 56),

        SIZE(clap_audio_port_info_t, 288),
        AT(clap_audio_port_info_t, name, 4),
        AT(clap_audio_port_info_t, flags, 260),
        AT(clap_audio_port_info_t, channel_count, 264),
        AT(clap_audio_port_info_t, port_type, 272),
        AT(clap_audio_port_info_t, in_place_pair, 280),
        SIZE(clap_plugin_audio_ports_t, 16),
        SIZE(clap_host_audio_ports_t, 16),

        SIZE(clap_param_info_t, 1320),
        AT(clap_param_info_t, flags, 4),
        AT(clap_param_info_t, cookie, 8),
        AT(clap_param_info_t, name, 16),
        AT(clap_param_info_t, module, 272),
        AT(clap_param_info_t, min_value, 1296),
        AT(clap_param_info_t, max_value, 1304),
        AT(clap_param_info_t, default_value, 1312),
        SIZE(clap_plugin_params_t, 48),
        AT(clap_plugin_params_t, get_value, 16),
        AT(clap_plugin_params_t, value_to_text, 24),
        AT(clap_plugin_params_t, text_to_value, 32),
        AT(clap_plugin_params_t, flush, 40),
        SIZE(clap_host_params_t, 24),
        AT(clap_host_params_t, request_flush, 16),

        SIZE(clap_istream_t, 16),
        AT(clap_istream_t, read, 8),
        SIZE(clap_ostream_t, 16),
        AT(clap_ostream_t, write, 8),
        SIZE(clap_plugin_state_t, 16),
        SIZE(clap_host_state_t, 8),
        SIZE(clap_plugin_latency_t, 8),
        SIZE(clap_host_latency_t, 8),
        SIZE(clap_plugin_render_t, 16),

        SIZE(clap_window_t, 16),
        AT(clap_window_t, x11, 8),
        AT(clap_window_t, win32, 8),
        SIZE(clap_gui_resize_hints_t, 12),
        AT(clap_gui_resize_hints_t, preserve_aspect_ratio, 2),
        AT(clap_gui_resize_hints_t, aspect_ratio_width, 4),
        AT(clap_gui_resize_hints_t, aspect_ratio_height, 8),
        SIZE(clap_plugin_gui_t, 120),
        AT(clap_plugin_gui_t, set_scale, 32),
        AT(clap_plugin_gui_t, can_resize, 48),
        AT(clap_plugin_gui_t, set_parent, 80),
        AT(clap_plugin_gui_t, show, 104),
        AT(clap_plugin_gui_t, hide, 112),
        SIZE(clap_host_gui_t, 40),
        AT(clap_host_gui_t, closed, 32),
        SIZE(clap_plugin_timer_support_t, 8),
        SIZE(clap_host_timer_support_t, 16),
        SIZE(clap_plugin_posix_fd_support_t, 8),
        SIZE(clap_host_posix_fd_support_t, 24),
        SIZE(clap_host_thread_check_t, 16),
        SIZE(clap_plugin_preset_load_t, 8),
        SIZE(clap_host_preset_load_t, 16),

        SIZE(clap_universal_plugin_id_t, 16),
        SIZE(clap_preset_discovery_metadata_receiver_t, 88),
        AT(clap_preset_discovery_metadata_receiver_t, begin_preset, 16),
        AT(clap_preset_discovery_metadata_receiver_t, add_plugin_id, 24),
        AT(clap_preset_discovery_metadata_receiver_t, set_flags, 40),
        AT(clap_preset_discovery_metadata_receiver_t, set_timestamps, 64),
        AT(clap_preset_discovery_metadata_receiver_t, add_extra_info, 80),
        SIZE(clap_preset_discovery_filetype_t, 24),
        SIZE(clap_preset_discovery_location_t, 32),
        AT(clap_preset_discovery_location_t, name, 8),
        AT(clap_preset_discovery_location_t, kind, 16),
        AT(clap_preset_discovery_location_t, location, 24),
        SIZE(clap_preset_discovery_soundpack_t, 64),
        AT(clap_preset_discovery_soundpack_t, release_timestamp, 56),
        SIZE(clap_preset_discovery_provider_descriptor_t, 40),
        AT(clap_preset_discovery_provider_descriptor_t, id, 16),
        AT(clap_preset_discovery_provider_descriptor_t, vendor, 32),
        SIZE(clap_preset_discovery_provider_t, 48),
        AT(clap_preset_discovery_provider_t, get_metadata, 32),
        AT(clap_preset_discovery_provider_t, get_extension, 40),
        SIZE(clap_preset_discovery_indexer_t, 88),
        AT(clap_preset_discovery_indexer_t, indexer_data, 48),
        AT(clap_preset_discovery_indexer_t, declare_filetype, 56),
        AT(clap_preset_discovery_indexer_t, declare_location, 64),
        AT(clap_preset_discovery_indexer_t, get_extension, 80),
        SIZE(clap_preset_discovery_factory_t, 24),
    };
    for (const Fact& fact : facts)
        EXPECT_EQ(fact.declared, fact.published) << fact.name;
}

#undef ID
#undef VALUE
#undef SIZE
#undef AT

TEST(ClapFactsTest, EveryOnePointVersionIsCompatible)
{
    EXPECT_TRUE(clap_version_is_compatible({1, 0, 0}));
    EXPECT_TRUE(clap_version_is_compatible({1, 1, 7}));
    EXPECT_FALSE(clap_version_is_compatible({0, 19, 0}));
}

} // namespace
