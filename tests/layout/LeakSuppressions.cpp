// fontconfig keeps the blocks it parsed its configuration into for the life of the process and
// frees them only in FcFini, which a plug-in sharing fontconfig with its host must never call.
// LeakSanitizer asks this hook which leaks to ignore; without a sanitizer it is unused.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
