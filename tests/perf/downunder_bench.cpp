// Cost of the deal, of a trial as the program writes it (a gathered row), and
// of one full pass (m = 100, n = 255) into a null sink, beside the plain way of
// writing the same pass (scanf, a printf per card, the close-up deal) and the
// floor: copying the pass's output bytes once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "console/dialogue.h"
#include "console/rows.h"
#include "console/texts.h"
#include "plain_pass.h"

namespace {

constexpr char kPassInput[] = "100 255\n";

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
    auto table = std::make_unique<DealTable>();
    fillInitialRow(*table, kMaxCards);
    for (auto _ : state) {
        dealTrial(*table, 0, kMaxCards);
        benchmark::DoNotOptimize(table->rows[1][0]);
        // Row 1 back as the pile, so every trial deals a full deck, as the
        // plain deal's benchmark does.
        table->rows[0] = table->rows[1];
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DealTrial)->Repetitions(3)->ReportAggregatesOnly(true);

// What a trial costs the program now: its row gathered from the one before,
// then its heading and its row copied into the pending output. A full pass's
// rows each time, the starting row's cost spread over its trials.
constexpr int kTrialsPerPass = 255;

void BM_GatherTrial(benchmark::State& state)
{
    Streams streams;
    auto table = std::make_unique<DealTable>();
    auto out = std::make_unique<Output>();
    Outcome outcome;
    out->file = streams.out;
    out->outcome = &outcome;
    makeDealOrder(*table, kMaxCards);
    for (auto _ : state) {
        out->size = 0;
        writeRows(*out, kShiftJisTexts, *table, kMaxCards, kTrialsPerPass);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTrialsPerPass);
}
BENCHMARK(BM_GatherTrial)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_PlainDealTrial(benchmark::State& state)
{
    auto table = std::make_unique<plain::Table>();
    for (int c = 0; c < plain::kCards; ++c)
        table->rows[0][c] = c + 1;
    for (auto _ : state) {
        plain::dealTrial(*table, 0, plain::kCards);
        benchmark::DoNotOptimize(table->rows[1][0]);
        // Row 1 back as the pile, so every trial deals a full deck.
        std::copy_n(table->rows[1], plain::kCards, table->rows[0]);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainDealTrial)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_FullPass(benchmark::State& state)
{
    Streams streams;
    std::fputs(kPassInput, streams.in);
    std::setvbuf(streams.out, nullptr, _IOFBF, 1 << 16);
    auto dialogue = std::make_unique<DialogueState>();
    dialogue->output.file = streams.out;
    dialogue->output.outcome = &dialogue->outcome;
    for (auto _ : state) {
        std::rewind(streams.in);
        dialogue->input = {};
        startInput(dialogue->input, streams.in, dialogue->outcome);
        runDialoguePass(*dialogue);
    }
}
BENCHMARK(BM_FullPass)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_PlainPass(benchmark::State& state)
{
    Streams streams;
    std::fputs(kPassInput, streams.in);
    std::setvbuf(streams.out, nullptr, _IOFBF, 1 << 16);
    auto table = std::make_unique<plain::Table>();
    for (auto _ : state) {
        std::rewind(streams.in);
        plain::pass(*table, streams.in, streams.out);
    }
}
BENCHMARK(BM_PlainPass)->Repetitions(3)->ReportAggregatesOnly(true);

// The pass's output, captured once.
std::string passOutput()
{
    Streams streams;
    std::FILE* captured = std::tmpfile();
    std::fputs(kPassInput, streams.in);
    std::rewind(streams.in);
    auto dialogue = std::make_unique<DialogueState>();
    startInput(dialogue->input, streams.in, dialogue->outcome);
    dialogue->output.file = captured;
    dialogue->output.outcome = &dialogue->outcome;
    runDialoguePass(*dialogue);
    finishDialogue(*dialogue); // hands over what is still pending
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
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * output.size()));
}
BENCHMARK(BM_CopyOutputOnce)->Repetitions(3)->ReportAggregatesOnly(true);

// Records the medians so the run can end with its ratios: every time above is
// from this one run, so only their ratios mean anything.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& median = reporter.medians;
    const auto ratio = [&](const char* name, const char* of, const char* to, double per = 1) {
        if (median.count(of) && median.count(to))
            std::printf("%-40s %8.3f\n", name, median.at(of) / per / median.at(to));
    };
    ratio("the deal, to the plain close-up deal", "BM_DealTrial", "BM_PlainDealTrial");
    ratio("a trial gathered, to the plain deal alone", "BM_GatherTrial", "BM_PlainDealTrial",
          kTrialsPerPass);
    ratio("a full pass, to the floor", "BM_FullPass", "BM_CopyOutputOnce");
    ratio("a full pass, to the plain pass", "BM_FullPass", "BM_PlainPass");
    benchmark::Shutdown();
}
