// The terminate handler of the Windows modules, which link the C++ runtime statically.
//
// The runtime's default handler names the uncaught exception's type with the full C++ demangler,
// about 45 KB in every binary for a message that a host rarely shows. Defining the handler here
// keeps that part of the runtime out of the link; std::set_terminate would not, since the default
// is referred to either way. The message keeps what matters: that the plug-in ended itself, and
// what() of a standard exception.
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace __gnu_cxx
{
void __verbose_terminate_handler()
{
    static bool terminating = false;
    if (terminating)
    {
        std::fputs("terminate called recursively\n", stderr);
        std::abort();
    }
    terminating = true;
    if (const std::exception_ptr thrown = std::current_exception())
    {
        try
        {
            std::rethrow_exception(thrown);
        }
        catch (const std::exception& exception)
        {
            std::fputs("terminate called after throwing an exception\n  what():  ", stderr);
            std::fputs(exception.what(), stderr);
            std::fputs("\n", stderr);
        }
        catch (...)
        {
            std::fputs("terminate called after throwing an exception\n", stderr);
        }
    }
    else
        std::fputs("terminate called without an active exception\n", stderr);
    std::abort();
}
} // namespace __gnu_cxx
