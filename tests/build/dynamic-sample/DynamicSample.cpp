// Uses the C++ runtime, so that a dynamic link needs libstdc++ and libgcc DLLs at run time.
// Never run; only its import table is read.
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    std::string name = argc > 0 ? argv[0] : "sample";
    std::cout << name << '\n';
    return 0;
}
