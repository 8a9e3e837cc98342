// The positions of party_offsets.h as text, one "name value" line each, for
// the shell and Python code that builds party files byte by byte.
#pragma once

#include <cstdio>

void PrintPartyLayout(std::FILE* out);
