// The program's fixed texts: the Shift_JIS (code page 932) bytes that files,
// pipes and Shift_JIS screens get, and beside each its UTF-8 twin for screens
// that show UTF-8. Numbers, spaces and line ends are ASCII in both. Each is
// named where it is written; tests/unit/texts_test.cpp checks every field.
#pragma once

#include <string_view>

struct Texts {
    std::string_view quitHint;
    std::string_view cardPrompt;
    std::string_view trialPrompt;
    std::string_view startHeading;
    // A heading is "\n", the trial number, then this, which ends its line.
    std::string_view trialHeadingEnd;
    std::string_view passEnd; // after the pass's last row: that row's line end
    std::string_view notANumber;
    std::string_view tooManyCards;
};

// clang-format off
constexpr Texts kShiftJisTexts = {
    // Ctrl+Cで終了します
    .quitHint =
        "Ctrl+C\x82\xc5\x8f\x49\x97\xb9\x82\xb5\x82\xdc\x82\xb7\n",
    // カード枚数：m = 
    .cardPrompt =
        "\x83\x4a\x81\x5b\x83\x68\x96\x87\x90\x94\x81\x46" "m = ",
    // 試行回数：n = 
    .trialPrompt =
        "\x8e\x8e\x8d\x73\x89\xf1\x90\x94\x81\x46" "n = ",
    // 試行前：
    .startHeading =
        "\x8e\x8e\x8d\x73\x91\x4f\x81\x46\n",
    // 回目:
    .trialHeadingEnd =
        "\x89\xf1\x96\xda:\n",
    .passEnd = "\n", // the last row's line end
    // 整数を入力してください
    .notANumber =
        "\x90\xae\x90\x94\x82\xf0\x93\xfc\x97\xcd\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\n",
    // カード枚数は100以下にしてください
    .tooManyCards =
        "\x83\x4a\x81\x5b\x83\x68\x96\x87\x90\x94\x82\xcd" "100"
        "\x88\xc8\x89\xba\x82\xc9\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\n",
};

constexpr Texts kUtf8Texts = {
    // Ctrl+Cで終了します
    .quitHint =
        "Ctrl+C\xe3\x81\xa7\xe7\xb5\x82\xe4\xba\x86\xe3\x81\x97\xe3\x81\xbe\xe3\x81\x99\n",
    // カード枚数：m = 
    .cardPrompt =
        "\xe3\x82\xab\xe3\x83\xbc\xe3\x83\x89\xe6\x9e\x9a\xe6\x95\xb0\xef\xbc\x9a" "m = ",
    // 試行回数：n = 
    .trialPrompt =
        "\xe8\xa9\xa6\xe8\xa1\x8c\xe5\x9b\x9e\xe6\x95\xb0\xef\xbc\x9a" "n = ",
    // 試行前：
    .startHeading =
        "\xe8\xa9\xa6\xe8\xa1\x8c\xe5\x89\x8d\xef\xbc\x9a\n",
    // 回目:
    .trialHeadingEnd =
        "\xe5\x9b\x9e\xe7\x9b\xae:\n",
    .passEnd = "\n", // the last row's line end
    // 整数を入力してください
    .notANumber =
        "\xe6\x95\xb4\xe6\x95\xb0\xe3\x82\x92\xe5\x85\xa5\xe5\x8a\x9b\xe3\x81\x97\xe3\x81\xa6\xe3\x81\x8f\xe3\x81\xa0\xe3\x81\x95\xe3\x81\x84\n",
    // カード枚数は100以下にしてください
    .tooManyCards =
        "\xe3\x82\xab\xe3\x83\xbc\xe3\x83\x89\xe6\x9e\x9a\xe6\x95\xb0\xe3\x81\xaf" "100"
        "\xe4\xbb\xa5\xe4\xb8\x8b\xe3\x81\xab\xe3\x81\x97\xe3\x81\xa6\xe3\x81\x8f\xe3\x81\xa0\xe3\x81\x95\xe3\x81\x84\n",
};
// clang-format on
