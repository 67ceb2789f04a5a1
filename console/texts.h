// The program's fixed texts, as Shift_JIS (code page 932) bytes.
#pragma once

#include <string_view>

// clang-format off
// Ctrl+Cで終了します
constexpr std::string_view kQuitHint = "Ctrl+C\x82\xc5\x8f\x49\x97\xb9\x82\xb5\x82\xdc\x82\xb7\n";
// カード枚数：m = 
constexpr std::string_view kCardPrompt = "\x83\x4a\x81\x5b\x83\x68\x96\x87\x90\x94\x81\x46" "m = ";
// 試行回数：n = 
constexpr std::string_view kTrialPrompt = "\x8e\x8e\x8d\x73\x89\xf1\x90\x94\x81\x46" "n = ";
// 試行前：
constexpr std::string_view kStartHeading = "\x8e\x8e\x8d\x73\x91\x4f\x81\x46\n";
// 回目: (a trial heading is "\n", the trial number, then this)
constexpr std::string_view kTrialHeadingEnd = "\x89\xf1\x96\xda:\n";
constexpr std::string_view kPassEnd = "\n";
// 整数を入力してください
constexpr std::string_view kNotANumber =
    "\x90\xae\x90\x94\x82\xf0\x93\xfc\x97\xcd\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\n";
// カード枚数は100以下にしてください
constexpr std::string_view kTooManyCards =
    "\x83\x4a\x81\x5b\x83\x68\x96\x87\x90\x94\x82\xcd" "100"
    "\x88\xc8\x89\xba\x82\xc9\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\n";
// clang-format on
