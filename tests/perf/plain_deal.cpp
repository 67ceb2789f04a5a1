// The plain program, whole: the yardstick that tests/perf/cost.sh counts the
// program's instructions against.
#include <cstdio>

#include "plain_pass.h"

int main()
{
    static plain::Table table;
    while (plain::pass(table, stdin, stdout))
        ;
}
