#pragma once
// Our own declarations of the CLAP plug-in interface, version 1.2, written from the published C
// interface: the version, the module entry, the plug-in factory, the plug-in and host records.
// Used by the plug-in adapter and by the hosts (the command-line host, the test host).
//
// Every record is a plain C struct with the published field order; pointers and function
// pointers are the platform's own, so the layout is the same under LLP64 (Windows) and LP64
// (Linux). bool is the C99/C++ one-byte bool the interface is defined with.
#include <cstddef>
#include <cstdint>

extern "C"
{
    typedef uint32_t clap_id;
    static const clap_id CLAP_INVALID_ID = UINT32_MAX;

    // ---- Version ------------------------------------------------------------------------------
    typedef struct clap_version
    {
        uint32_t major;
        uint32_t minor;
        uint32_t revision;
    } clap_version_t;

    // The version these declarations describe.
    static const uint32_t CLAP_VERSION_MAJOR = 1;
    static const uint32_t CLAP_VERSION_MINOR = 2;
    static const uint32_t CLAP_VERSION_REVISION = 0;
    static const clap_version_t CLAP_VERSION = {CLAP_VERSION_MAJOR, CLAP_VERSION_MINOR,
                                                CLAP_VERSION_REVISION};

    // Every 1.x is compatible with every other: the interface only grows by extensions.
    static inline bool clap_version_is_compatible(clap_version_t v)
    {
        return v.major >= 1;
    }

    // Fixed text sizes of the records that carry texts inline.
    enum
    {
        CLAP_NAME_SIZE = 256,
        CLAP_PATH_SIZE = 1024,
    };

    struct clap_host;
    struct clap_process;

    // ---- Descriptor ---------------------------------------------------------------------------
    typedef struct clap_plugin_descriptor
    {
        clap_version_t clap_version;
        const char* id;
        const char* name;
        const char* vendor;
        const char* url;
        const char* manual_url;
        const char* support_url;
        const char* version;
        const char* description;
        const char* const* features; // null-terminated
    } clap_plugin_descriptor_t;

    // ---- Plug-in ------------------------------------------------------------------------------
    typedef int32_t clap_process_status;
    enum
    {
        CLAP_PROCESS_ERROR = 0,
        CLAP_PROCESS_CONTINUE = 1,
        CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2,
        CLAP_PROCESS_TAIL = 3,
        CLAP_PROCESS_SLEEP = 4,
    };

    typedef struct clap_plugin
    {
        const clap_plugin_descriptor_t* desc;
        void* plugin_data;
        // Main thread.
        bool (*init)(const struct clap_plugin* plugin);
        void (*destroy)(const struct clap_plugin* plugin);
        bool (*activate)(const struct clap_plugin* plugin, double sample_rate, uint32_t min_frames_count,
                         uint32_t max_frames_count);
        void (*deactivate)(const struct clap_plugin* plugin);
        // Audio thread.
        bool (*start_processing)(const struct clap_plugin* plugin);
        void (*stop_processing)(const struct clap_plugin* plugin);
        void (*reset)(const struct clap_plugin* plugin);
        clap_process_status (*process)(const struct clap_plugin* plugin, const struct clap_process* process);
        // Any thread.
        const void* (*get_extension)(const struct clap_plugin* plugin, const char* id);
        // Main thread, after the plug-in asked for it with request_callback.
        void (*on_main_thread)(const struct clap_plugin* plugin);
    } clap_plugin_t;

    // ---- Host ---------------------------------------------------------------------------------
    typedef struct clap_host
    {
        clap_version_t clap_version;
        void* host_data;
        const char* name;
        const char* vendor;
        const char* url;
        const char* version;
        const void* (*get_extension)(const struct clap_host* host, const char* extension_id);
        void (*request_restart)(const struct clap_host* host);
        void (*request_process)(const struct clap_host* host);
        void (*request_callback)(const struct clap_host* host);
    } clap_host_t;

    // ---- Factory ------------------------------------------------------------------------------
#define CLAP_PLUGIN_FACTORY_ID "clap.plugin-factory"
    typedef struct clap_plugin_factory
    {
        uint32_t (*get_plugin_count)(const struct clap_plugin_factory* factory);
        const clap_plugin_descriptor_t* (*get_plugin_descriptor)(const struct clap_plugin_factory* factory,
                                                                 uint32_t index);
        const clap_plugin_t* (*create_plugin)(const struct clap_plugin_factory* factory,
                                              const clap_host_t* host, const char* plugin_id);
    } clap_plugin_factory_t;

    // ---- Module entry: the one exported symbol, a data object named clap_entry -------------------
    typedef struct clap_plugin_entry
    {
        clap_version_t clap_version;
        bool (*init)(const char* plugin_path);
        void (*deinit)(void);
        const void* (*get_factory)(const char* factory_id);
    } clap_plugin_entry_t;
}
