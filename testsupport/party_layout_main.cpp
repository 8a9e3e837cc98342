// party_layout: prints the party-file positions the tests rely on (see
// party_layout.h), for fuzz/make_corpus.py.
#include "testsupport/party_layout.h"

int main() {
  PrintPartyLayout(stdout);
  return 0;
}
