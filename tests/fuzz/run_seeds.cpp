// The fuzz target run once on each file it is given, without libFuzzer, so
// that every build compiles the target and runs its seeds, not only the clang
// build that fuzzes.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

const char* running = ""; // the seed being run

// The target aborts on what it finds broken; this names the seed that broke it.
extern "C" void nameTheSeed(int)
{
    const char before[] = "run_seeds: the seed that broke: ";
    const char after[] = "\n";
    (void)!write(STDERR_FILENO, before, sizeof before - 1);
    (void)!write(STDERR_FILENO, running, std::strlen(running));
    (void)!write(STDERR_FILENO, after, sizeof after - 1);
}

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGABRT, nameTheSeed);
    for (int i = 1; i < argc; ++i) {
        running = argv[i];
        std::ifstream file(argv[i], std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "run_seeds: %s: cannot open\n", argv[i]);
            return 1;
        }
        const std::vector<char> bytes{std::istreambuf_iterator<char>(file),
                                      std::istreambuf_iterator<char>()};
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    return 0;
}
