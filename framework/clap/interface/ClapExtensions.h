#pragma once
// The CLAP extensions this code base uses, plug-in and host sides, with their published ids
// (version 1.2 declarations). Where an extension was a draft before it became final, its draft
// id (the _COMPAT one) names the same table: a plug-in answers and a host asks under both, the
// final id first. Every other extension here has had one id since CLAP 1.0.
#include "ClapEvents.h"

extern "C"
{
    // ---- audio-ports --------------------------------------------------------------------------
#define CLAP_EXT_AUDIO_PORTS "clap.audio-ports"
#define CLAP_PORT_MONO "mono"
#define CLAP_PORT_STEREO "stereo"
    enum
    {
        CLAP_AUDIO_PORT_IS_MAIN = 1 << 0,
        CLAP_AUDIO_PORT_SUPPORTS_64BITS = 1 << 1,
        CLAP_AUDIO_PORT_PREFERS_64BITS = 1 << 2,
        CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 1 << 3,
    };
    typedef struct clap_audio_port_info
    {
        clap_id id;
        char name[CLAP_NAME_SIZE];
        uint32_t flags;
        uint32_t channel_count;
        const char* port_type; // CLAP_PORT_STEREO, ... or null
        clap_id in_place_pair; // CLAP_INVALID_ID for none
    } clap_audio_port_info_t;
    typedef struct clap_plugin_audio_ports
    {
        uint32_t (*count)(const clap_plugin_t* plugin, bool is_input);
        bool (*get)(const clap_plugin_t* plugin, uint32_t index, bool is_input, clap_audio_port_info_t* info);
    } clap_plugin_audio_ports_t;
    typedef struct clap_host_audio_ports
    {
        bool (*is_rescan_flag_supported)(const clap_host_t* host, uint32_t flag);
        void (*rescan)(const clap_host_t* host, uint32_t flags);
    } clap_host_audio_ports_t;

    // ---- params -------------------------------------------------------------------------------
#define CLAP_EXT_PARAMS "clap.params"
    typedef uint32_t clap_param_info_flags;
    enum
    {
        CLAP_PARAM_IS_STEPPED = 1 << 0,
        CLAP_PARAM_IS_PERIODIC = 1 << 1,
        CLAP_PARAM_IS_HIDDEN = 1 << 2,
        CLAP_PARAM_IS_READONLY = 1 << 3,
        CLAP_PARAM_IS_BYPASS = 1 << 4,
        CLAP_PARAM_IS_AUTOMATABLE = 1 << 5,
        CLAP_PARAM_IS_AUTOMATABLE_PER_NOTE_ID = 1 << 6,
        CLAP_PARAM_IS_AUTOMATABLE_PER_KEY = 1 << 7,
        CLAP_PARAM_IS_AUTOMATABLE_PER_CHANNEL = 1 << 8,
        CLAP_PARAM_IS_AUTOMATABLE_PER_PORT = 1 << 9,
        CLAP_PARAM_IS_MODULATABLE = 1 << 10,
        CLAP_PARAM_IS_MODULATABLE_PER_NOTE_ID = 1 << 11,
        CLAP_PARAM_IS_MODULATABLE_PER_KEY = 1 << 12,
        CLAP_PARAM_IS_MODULATABLE_PER_CHANNEL = 1 << 13,
        CLAP_PARAM_IS_MODULATABLE_PER_PORT = 1 << 14,
        CLAP_PARAM_REQUIRES_PROCESS = 1 << 15,
        CLAP_PARAM_IS_ENUM = 1 << 16,
    };
    typedef struct clap_param_info
    {
        clap_id id;
        clap_param_info_flags flags;
        void* cookie;
        char name[CLAP_NAME_SIZE];
        char module[CLAP_PATH_SIZE];
        double min_value;
        double max_value;
        double default_value;
    } clap_param_info_t;
    typedef struct clap_plugin_params
    {
        uint32_t (*count)(const clap_plugin_t* plugin);
        bool (*get_info)(const clap_plugin_t* plugin, uint32_t param_index, clap_param_info_t* param_info);
        bool (*get_value)(const clap_plugin_t* plugin, clap_id param_id, double* out_value);
        bool (*value_to_text)(const clap_plugin_t* plugin, clap_id param_id, double value, char* out_buffer,
                              uint32_t out_buffer_capacity);
        bool (*text_to_value)(const clap_plugin_t* plugin, clap_id param_id, const char* param_value_text,
                              double* out_value);
        void (*flush)(const clap_plugin_t* plugin, const clap_input_events_t* in,
                      const clap_output_events_t* out);
    } clap_plugin_params_t;
    typedef uint32_t clap_param_rescan_flags;
    enum
    {
        CLAP_PARAM_RESCAN_VALUES = 1 << 0,
        CLAP_PARAM_RESCAN_TEXT = 1 << 1,
        CLAP_PARAM_RESCAN_INFO = 1 << 2,
        CLAP_PARAM_RESCAN_ALL = 1 << 3,
    };
    typedef uint32_t clap_param_clear_flags;
    enum
    {
        CLAP_PARAM_CLEAR_ALL = 1 << 0,
        CLAP_PARAM_CLEAR_AUTOMATIONS = 1 << 1,
        CLAP_PARAM_CLEAR_MODULATIONS = 1 << 2,
    };
    typedef struct clap_host_params
    {
        void (*rescan)(const clap_host_t* host, clap_param_rescan_flags flags);
        void (*clear)(const clap_host_t* host, clap_id param_id, clap_param_clear_flags flags);
        void (*request_flush)(const clap_host_t* host);
    } clap_host_params_t;

    // ---- state --------------------------------------------------------------------------------
#define CLAP_EXT_STATE "clap.state"
    typedef struct clap_istream
    {
        void* ctx;
        // Bytes read, 0 at the end, -1 on error.
        int64_t (*read)(const struct clap_istream* stream, void* buffer, uint64_t size);
    } clap_istream_t;
    typedef struct clap_ostream
    {
        void* ctx;
        // Bytes written, -1 on error.
        int64_t (*write)(const struct clap_ostream* stream, const void* buffer, uint64_t size);
    } clap_ostream_t;
    typedef struct clap_plugin_state
    {
        bool (*save)(const clap_plugin_t* plugin, const clap_ostream_t* stream);
        bool (*load)(const clap_plugin_t* plugin, const clap_istream_t* stream);
    } clap_plugin_state_t;
    typedef struct clap_host_state
    {
        void (*mark_dirty)(const clap_host_t* host);
    } clap_host_state_t;

    // ---- latency ------------------------------------------------------------------------------
#define CLAP_EXT_LATENCY "clap.latency"
    typedef struct clap_plugin_latency
    {
        uint32_t (*get)(const clap_plugin_t* plugin);
    } clap_plugin_latency_t;
    typedef struct clap_host_latency
    {
        void (*changed)(const clap_host_t* host);
    } clap_host_latency_t;

    // ---- render -------------------------------------------------------------------------------
#define CLAP_EXT_RENDER "clap.render"
    typedef int32_t clap_plugin_render_mode;
    enum
    {
        CLAP_RENDER_REALTIME = 0,
        CLAP_RENDER_OFFLINE = 1,
    };
    typedef struct clap_plugin_render
    {
        bool (*has_hard_realtime_requirement)(const clap_plugin_t* plugin);
        bool (*set)(const clap_plugin_t* plugin, clap_plugin_render_mode mode);
    } clap_plugin_render_t;

    // ---- gui ----------------------------------------------------------------------------------
#define CLAP_EXT_GUI "clap.gui"
#define CLAP_WINDOW_API_WIN32 "win32"
#define CLAP_WINDOW_API_COCOA "cocoa"
#define CLAP_WINDOW_API_X11 "x11"
#define CLAP_WINDOW_API_WAYLAND "wayland"
    typedef void* clap_hwnd;
    typedef void* clap_nsview;
    typedef unsigned long clap_xwnd;
    typedef struct clap_window
    {
        const char* api;
        union
        {
            clap_nsview cocoa;
            clap_xwnd x11;
            clap_hwnd win32;
            void* ptr;
        };
    } clap_window_t;
    typedef struct clap_gui_resize_hints
    {
        bool can_resize_horizontally;
        bool can_resize_vertically;
        bool preserve_aspect_ratio;
        uint32_t aspect_ratio_width;
        uint32_t aspect_ratio_height;
    } clap_gui_resize_hints_t;
    typedef struct clap_plugin_gui
    {
        bool (*is_api_supported)(const clap_plugin_t* plugin, const char* api, bool is_floating);
        bool (*get_preferred_api)(const clap_plugin_t* plugin, const char** api, bool* is_floating);
        bool (*create)(const clap_plugin_t* plugin, const char* api, bool is_floating);
        void (*destroy)(const clap_plugin_t* plugin);
        bool (*set_scale)(const clap_plugin_t* plugin, double scale);
        bool (*get_size)(const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
        bool (*can_resize)(const clap_plugin_t* plugin);
        bool (*get_resize_hints)(const clap_plugin_t* plugin, clap_gui_resize_hints_t* hints);
        bool (*adjust_size)(const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
        bool (*set_size)(const clap_plugin_t* plugin, uint32_t width, uint32_t height);
        bool (*set_parent)(const clap_plugin_t* plugin, const clap_window_t* window);
        bool (*set_transient)(const clap_plugin_t* plugin, const clap_window_t* window);
        void (*suggest_title)(const clap_plugin_t* plugin, const char* title);
        bool (*show)(const clap_plugin_t* plugin);
        bool (*hide)(const clap_plugin_t* plugin);
    } clap_plugin_gui_t;
    typedef struct clap_host_gui
    {
        void (*resize_hints_changed)(const clap_host_t* host);
        bool (*request_resize)(const clap_host_t* host, uint32_t width, uint32_t height);
        bool (*request_show)(const clap_host_t* host);
        bool (*request_hide)(const clap_host_t* host);
        void (*closed)(const clap_host_t* host, bool was_destroyed);
    } clap_host_gui_t;

    // ---- timer-support ------------------------------------------------------------------------
#define CLAP_EXT_TIMER_SUPPORT "clap.timer-support"
    typedef struct clap_plugin_timer_support
    {
        void (*on_timer)(const clap_plugin_t* plugin, clap_id timer_id);
    } clap_plugin_timer_support_t;
    typedef struct clap_host_timer_support
    {
        bool (*register_timer)(const clap_host_t* host, uint32_t period_ms, clap_id* timer_id);
        bool (*unregister_timer)(const clap_host_t* host, clap_id timer_id);
    } clap_host_timer_support_t;

    // ---- posix-fd-support ---------------------------------------------------------------------
#define CLAP_EXT_POSIX_FD_SUPPORT "clap.posix-fd-support"
    typedef uint32_t clap_posix_fd_flags_t;
    enum
    {
        CLAP_POSIX_FD_READ = 1 << 0,
        CLAP_POSIX_FD_WRITE = 1 << 1,
        CLAP_POSIX_FD_ERROR = 1 << 2,
    };
    typedef struct clap_plugin_posix_fd_support
    {
        void (*on_fd)(const clap_plugin_t* plugin, int fd, clap_posix_fd_flags_t flags);
    } clap_plugin_posix_fd_support_t;
    typedef struct clap_host_posix_fd_support
    {
        bool (*register_fd)(const clap_host_t* host, int fd, clap_posix_fd_flags_t flags);
        bool (*modify_fd)(const clap_host_t* host, int fd, clap_posix_fd_flags_t flags);
        bool (*unregister_fd)(const clap_host_t* host, int fd);
    } clap_host_posix_fd_support_t;

    // ---- thread-check -------------------------------------------------------------------------
#define CLAP_EXT_THREAD_CHECK "clap.thread-check"
    typedef struct clap_host_thread_check
    {
        bool (*is_main_thread)(const clap_host_t* host);
        bool (*is_audio_thread)(const clap_host_t* host);
    } clap_host_thread_check_t;

    // ---- preset-load --------------------------------------------------------------------------
#define CLAP_EXT_PRESET_LOAD "clap.preset-load/2"
// The draft this version was made final from; the same table, asked for by hosts built before.
#define CLAP_EXT_PRESET_LOAD_COMPAT "clap.preset-load.draft/2"
    typedef struct clap_plugin_preset_load
    {
        // Main thread. location_kind: a CLAP_PRESET_DISCOVERY_LOCATION_* value.
        bool (*from_location)(const clap_plugin_t* plugin, uint32_t location_kind, const char* location,
                              const char* load_key);
    } clap_plugin_preset_load_t;
    typedef struct clap_host_preset_load
    {
        void (*on_error)(const clap_host_t* host, uint32_t location_kind, const char* location,
                         const char* load_key, int32_t os_error, const char* msg);
        void (*loaded)(const clap_host_t* host, uint32_t location_kind, const char* location,
                       const char* load_key);
    } clap_host_preset_load_t;
}
