// The pass as it is usually first written: scanf, a printf per card, and the
// close-up deal that moves the whole pile up two places for every card dealt.
// It is the fixed yardstick for the program's cost, so it keeps its own deal
// rather than the program's.
#pragma once

#include <cstdio>

#include "reference.h"

namespace plain {

constexpr int kRows = 256;
constexpr int kCards = 100;
// The program's cell, so that both write the same bytes.
constexpr int kWidth = static_cast<int>(kCardWidth);

struct Table {
    int rows[kRows][kCards];
};

inline void dealTrial(Table& table, int source, int m)
{
    int* pile = table.rows[source];
    int* dealt = table.rows[source + 1];
    for (int j = 0; j < m; ++j) {
        dealt[j] = pile[0];
        if (j == m - 1)
            break;
        const int next = pile[1];
        for (int k = 0; k + 2 < m - j; ++k)
            pile[k] = pile[k + 2];
        pile[m - j - 2] = next;
    }
}

// One pass; false once the input has ended. It starts over at row 0 when the
// table's rows run out.
inline bool pass(Table& table, std::FILE* in, std::FILE* out)
{
    int m = 0;
    int n = 0;
    std::fputs(reference::kQuitHint.c_str(), out);
    std::fputs(reference::kCardPrompt.c_str(), out);
    std::fflush(out);
    if (std::fscanf(in, "%d", &m) != 1 || m > kCards)
        return false;
    std::fputs(reference::kTrialPrompt.c_str(), out);
    std::fflush(out);
    if (std::fscanf(in, "%d", &n) != 1)
        return false;
    std::fputs(reference::kStartHeading.c_str(), out);
    for (int c = 0; c < m; ++c)
        table.rows[0][c] = c + 1;
    for (int c = 0; c < m; ++c)
        std::fprintf(out, "%*d", kWidth, table.rows[0][c]);
    for (int t = 1; t <= n; ++t) {
        std::fprintf(out, "\n%d%s", t, reference::kTrialHeadingEnd.c_str());
        const int source = (t - 1) % (kRows - 1);
        if (source == 0 && t > 1)
            for (int c = 0; c < m; ++c)
                table.rows[0][c] = table.rows[kRows - 1][c];
        dealTrial(table, source, m);
        for (int c = 0; c < m; ++c)
            std::fprintf(out, "%*d", kWidth, table.rows[source + 1][c]);
    }
    std::fputs("\n", out);
    return true;
}

} // namespace plain
