// The positions of party_offsets.h as text, one "name value" line each, for
// Python (fuzz/make_corpus.py); party files themselves come from PartyBytes.
#pragma once

#include <cstdio>

void PrintPartyLayout(std::FILE* out);
