// The stage at which the party stands: read into a catalogue entry, and
// written from a row of the stage table.
#pragma once

#include <cstdint>

#include "save/catalogue.h"
#include "save/file.h"
#include "save/outcome.h"

// Reads the stage of entry index (0..count-1) into currentStage and sets its
// stage name; a stage without a row of kStageNames gets an empty name.
// A file that cannot be read gets an empty stage name and an unknown stamp,
// and leaves currentStage as it was.
Outcome ReadStage(FileAccess& file, SaveCatalogue& catalogue, int index);

// The stage byte of the named party file, for a read that keeps it itself.
Outcome ReadStageByte(FileAccess& file, const char* name, std::uint8_t& stage);

// Writes stage row stageRow (-1: none selected) into entry index's file.
// currentStage and the entry's stage name follow only a stored stage.
Outcome WriteStage(FileAccess& file, SaveCatalogue& catalogue, int index, int stageRow);
