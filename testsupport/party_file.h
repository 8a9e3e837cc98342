// PartyBytes as a command, for the Python and shell code that needs party
// files (fuzz/make_corpus.py, the xdotool test):
//
//   FILE [--length N] [--seed N] [--stage N] [--money N] [--search N]
//        [--level N] [--member SLOT,CHARACTER[,CLASS,ATTRIBUTE,LEVEL,MOVE,JUMP]]
//        [--skill SLOT,K,VALUE] [--name SLOT] [--end SLOT] ...
//
// writes FILE. --length (2048) and --seed (1) make the file; the others are
// PartyBytes' calls, made in the order given.
#pragma once

// args[0] is the file; returns the exit status (2: bad usage, message on
// standard error).
int PartyFileCommand(int count, const char* const* args);
