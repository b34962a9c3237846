// Compiled as a source of a lower library (its include path and definitions): the header named
// by ZT_PROBE_HEADER belongs to a library above it, so this include must fail.
#include ZT_PROBE_HEADER

int ProbeMissingHeader()
{
    return 0;
}
