// Cost of the deal and of one full pass (m = 100, n = 255) into a null sink,
// beside the plain way of writing the same pass (scanf, a printf per card)
// and the floor: copying the pass's output bytes once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "console/dialogue.h"
#include "reference.h"

namespace {

// One pass's input: m = 100 cards and n = 255 trials. In plainPass, trial t deals row t-1 into row
// t, so the last trial deals row 254 into row 255, the last row of the 256-row table.
constexpr char kPassInput[] = "100 255\n";

// Input goes through a temporary file, so each iteration rewinds it and reads the same two numbers
// again. Output goes to /dev/null, so writing costs no storage. The destructor closes both
// streams.
struct Streams {
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::fopen("/dev/null", "w");
    ~Streams()
    {
        std::fclose(in);
        std::fclose(out);
    }
};

void BM_DealTrial(benchmark::State& state)
{
    // On the heap: a DealTable is 256 rows of 100 int32 cells, 100 KiB. Row 0 is filled with
    // 1..100 once, before the timed loop.
    auto table = std::make_unique<DealTable>();
    fillInitialRow(*table, kMaxCards);
    std::int64_t trial = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(dealNextTrial(*table, ++trial, kMaxCards));
        // Makes the table's writes count as observed, so the deal is not dropped as dead stores.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DealTrial);

void BM_FullPass(benchmark::State& state)
{
    Streams streams;
    std::fputs(kPassInput, streams.in);
    // A 64 KiB full buffer, the same as BM_PlainPass uses, so the two passes differ in how they
    // format and not in how often stdio flushes.
    std::setvbuf(streams.out, nullptr, _IOFBF, 1 << 16);
    auto dialogue = std::make_unique<DialogueState>();
    dialogue->in = streams.in;
    dialogue->out = streams.out;
    for (auto _ : state) {
        // Back to the start of the input, so every iteration answers "100 255" rather than finding
        // the input ended.
        std::rewind(streams.in);
        runDialoguePass(*dialogue);
    }
}
BENCHMARK(BM_FullPass);

// The same pass as it is usually first written.
void plainPass(DealTable& table, std::FILE* in, std::FILE* out)
{
    int m = 0;
    int n = 0;
    std::fputs(reference::kQuitHint.c_str(), out);
    std::fputs(reference::kCardPrompt.c_str(), out);
    std::fflush(out);
    if (std::fscanf(in, "%d", &m) != 1)
        return;
    std::fputs(reference::kTrialPrompt.c_str(), out);
    std::fflush(out);
    if (std::fscanf(in, "%d", &n) != 1)
        return;
    std::fputs(reference::kStartHeading.c_str(), out);
    fillInitialRow(table, m);
    for (int c = 0; c < m; ++c)
        std::fprintf(out, "%5d", cardAt(table, 0, c));
    for (int t = 1; t <= n; ++t) {
        std::fprintf(out, "\n%d%s", t, reference::kTrialSuffix.c_str());
        dealTrial(table, t - 1, m);
        for (int c = 0; c < m; ++c)
            std::fprintf(out, "%5d", cardAt(table, t, c));
    }
    std::fputs("\n", out);
}

void BM_PlainPass(benchmark::State& state)
{
    Streams streams;
    std::fputs(kPassInput, streams.in);
    std::setvbuf(streams.out, nullptr, _IOFBF, 1 << 16);
    auto table = std::make_unique<DealTable>();
    for (auto _ : state) {
        std::rewind(streams.in);
        plainPass(*table, streams.in, streams.out);
    }
}
BENCHMARK(BM_PlainPass);

// The pass's output, captured once.
std::string passOutput()
{
    Streams streams;
    std::FILE* captured = std::tmpfile();
    std::fputs(kPassInput, streams.in);
    std::rewind(streams.in);
    auto dialogue = std::make_unique<DialogueState>();
    dialogue->in = streams.in;
    dialogue->out = captured;
    runDialoguePass(*dialogue);
    // The file was only written, from its start, so ftell gives the pass's byte count; the resize
    // trims the string if fread returns fewer.
    std::string bytes(static_cast<std::size_t>(std::ftell(captured)), '\0');
    std::rewind(captured);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), captured));
    std::fclose(captured);
    return bytes;
}

void BM_CopyOutputOnce(benchmark::State& state)
{
    const std::string output = passOutput();
    std::string sink(output.size(), '\0');
    for (auto _ : state) {
        std::memcpy(sink.data(), output.data(), output.size());
        benchmark::DoNotOptimize(sink.data());
        benchmark::ClobberMemory();
    }
    // Reports throughput as bytes of pass output per second, the floor the other benchmarks are
    // compared against.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * output.size()));
}
BENCHMARK(BM_CopyOutputOnce);

} // namespace

BENCHMARK_MAIN();
