// The throw functions of the Windows modules, which link the C++ runtime statically.
//
// The standard library's inline code (a vector that grows, an allocator, a mutex, a thread) does
// not throw itself but calls functions such as std::__throw_length_error. In the runtime they
// share one object file, and their standard exceptions are built from strings: linking them
// brings the runtime's two string implementations, its error categories and what those use,
// about 60 KB in every binary. Defining those functions here keeps all of that out, as the
// terminate handler beside this file does for the demangler. Every entry point of a module ends
// an exception with catch (...), so a failing call fails the same way as before; what() still
// says what failed, for the terminate handler. The exceptions that need no string are the
// standard ones.
//
// Every throw function of that object file is defined, so none of it is ever linked: a second
// definition would stop the link rather than let the strings back in unnoticed. All of this is
// cold code (the functions are, being noreturn; the exception's members are marked so), which the
// linker places after the rest: the plug-in's own code, the audio code among it, keeps its
// addresses.
#include <exception>
#include <new>
#include <typeinfo>

namespace
{
class RuntimeFailure final : public std::exception
{
public:
    explicit RuntimeFailure(const char* text) noexcept : text(text ? text : "C++ runtime failure") {}
    [[gnu::cold]] ~RuntimeFailure() override;
    [[gnu::cold]] const char* what() const noexcept override;

private:
    const char* text; // the callers pass string literals
};

RuntimeFailure::~RuntimeFailure() = default;
const char* RuntimeFailure::what() const noexcept
{
    return text;
}
} // namespace

namespace std
{
void __throw_bad_exception()
{
    throw bad_exception();
}
void __throw_bad_alloc()
{
    throw bad_alloc();
}
void __throw_bad_array_new_length()
{
    throw bad_array_new_length();
}
void __throw_bad_cast()
{
    throw bad_cast();
}
void __throw_bad_typeid()
{
    throw bad_typeid();
}
void __throw_logic_error(const char* what)
{
    throw RuntimeFailure(what);
}
void __throw_domain_error(const char* what)
{
    throw RuntimeFailure(what);
}
void __throw_invalid_argument(const char* what)
{
    throw RuntimeFailure(what);
}
void __throw_length_error(const char* what)
{
    throw RuntimeFailure(what);
}
void __throw_out_of_range(const char* what)
{
    throw RuntimeFailure(what);
}
// The format's arguments (an index and a size) are left out of the message.
void __throw_out_of_range_fmt(const char* format, ...)
{
    throw RuntimeFailure(format);
}
void __throw_runtime_error(const char* what)
{
    throw RuntimeFailure(what);
}
void __throw_range_error(const char* what)
{
    throw RuntimeFailure(what);
}
void __throw_overflow_error(const char* what)
{
    throw RuntimeFailure(what);
}
void __throw_underflow_error(const char* what)
{
    throw RuntimeFailure(what);
}
// A mutex, condition variable or thread the system refused.
void __throw_system_error(int)
{
    throw RuntimeFailure("a system call of the C++ runtime failed");
}
} // namespace std
