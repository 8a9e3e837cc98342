// The read operations of the core, each run once and compared with what the
// in-memory file holds and the faults it met; any difference aborts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/memory_file.h"
#include "save/basic_data.h"
#include "save/catalogue.h"
#include "save/outcome.h"
#include "save/roster.h"
#include "save/stage.h"
#include "testsupport/same_state.h"

// A held state as the dialog starts with it. The same object each call: a
// fresh one of this size is a fresh mapping under ASan, and its page faults
// would cost most of the run time.
HeldState& FreshHeld();
// A scratch copy of catalogue, reused likewise; one at a time.
SaveCatalogue& CatalogueCopy(const SaveCatalogue& catalogue);

// The one open an operation on name made in mode, or nullptr for an empty
// name, which must not be opened at all.
const Session* OnlySession(const MemoryFile& file, const char* name, OpenMode mode);
// The outcome the seam's answers call for; size is the file's length at the open.
Outcome ExpectedOutcome(const Session* session, std::size_t size);

// A 512-byte text field holds its NUL.
bool Terminated(const char* field);
// A row's name in the tests' own table; "" for no row.
const char* ExpectedName(const std::vector<const char*>& texts, int row);

void CheckedBuildCatalogue(MemoryFile& file, ListedNames& lister, SaveCatalogue& catalogue);
// Any index, also outside the catalogue.
void CheckedReadStage(MemoryFile& file, SaveCatalogue& catalogue, int index);
void CheckedReadBasicData(MemoryFile& file, const char* name, BasicData& data);
void CheckedReadRoster(MemoryFile& file, const char* name, Roster& roster);
// Any slot, also outside 0..8.
void CheckedReadMember(MemoryFile& file, const char* name, int slot, Roster& roster);

// Looks up every name the window would show for the held values, as the
// list and combo boxes do, and checks each stays inside its table and field.
void CheckShownNames(const HeldState& held);
