// The rows of the deal table as the dialogue prints them: every card in five
// places ("%5d"), and the heading before each trial's row. Written straight
// into the pending output: this is the hot path of a pass.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/output.h"
#include "deal/deal_table.h"

// The first m cards of `row`, with no line end.
void writeRow(Output& out, const DealTable& table, int row, std::int32_t m);

// A trial's heading ("\n", the trial number, then `end`, the heading's text),
// then the first m cards of `row`, which holds that trial's deck.
void writeTrial(Output& out, std::uint64_t trial, std::string_view end, const DealTable& table,
                int row, std::int32_t m);
