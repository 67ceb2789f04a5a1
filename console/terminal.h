// The one platform call the program needs.
#pragma once

#include <cstdio>

bool isTerminal(std::FILE* stream);
