// party_file: writes a party file from PartyBytes' calls (see party_file.h),
// for fuzz/make_corpus.py.
#include "testsupport/party_file.h"

int main(int argc, char** argv) { return PartyFileCommand(argc - 1, argv + 1); }
