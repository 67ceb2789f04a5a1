// The stack protector's runtime for downunder.exe (MinGW-w64 builds only, see
// CMakeLists.txt). GCC's own, libssp, seeds its guard through ADVAPI32.dll;
// this one takes the seed from msvcrt.dll's rand_s, so that the program still
// needs only KERNEL32.dll and msvcrt.dll. With it defined here, the linker
// takes nothing from libssp but the checked copies of _FORTIFY_SOURCE.
//
// This file is built without the stack protector: seedGuard must not check
// against a guard it has just changed. GCC stores main's copy of the guard
// after the constructors have run.
#define _CRT_RAND_S
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" {

// Until seeded, a fixed guard with a zero byte, which string copies stop at.
std::uintptr_t __stack_chk_guard = 0x00ac5e1d9b3f7a26;

// An overwritten stack or a buffer check that failed: end at once, writing
// nothing, since the process may be in the attacker's hands.
[[noreturn]] void __stack_chk_fail()
{
    std::abort();
}

[[noreturn]] void __chk_fail()
{
    std::abort();
}

} // extern "C"

namespace {

__attribute__((constructor)) void seedGuard()
{
    unsigned parts[sizeof(std::uintptr_t) / sizeof(unsigned)];
    for (unsigned& part : parts)
        if (rand_s(&part) != 0)
            return; // keep the fixed guard rather than a weaker one
    std::uintptr_t guard = 0;
    std::memcpy(&guard, parts, sizeof guard);
    __stack_chk_guard = guard & ~std::uintptr_t{0xff}; // the zero byte kept
}

} // namespace
