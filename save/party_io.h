// Field-level access shared by the party file operations.
#pragma once

#include <cstddef>
#include <cstdint>

#include "save/file.h"
#include "save/outcome.h"

// Opens a party file in mode and checks that it holds the whole layout; a
// shorter file is closed again and reported as kTooShort.
Outcome OpenPartyFile(FileAccess& file, const char* name, OpenMode mode);

// Seek to offset and read exactly size bytes; false on any shortfall.
bool ReadAt(FileAccess& file, std::int64_t offset, void* buffer, std::size_t size);
// Seek to offset and write size bytes; false on any failure.
bool WriteAt(FileAccess& file, std::int64_t offset, const void* buffer, std::size_t size);

// Closes the open file and passes outcome on, so that every path out of an
// operation leaves the file closed.
Outcome CloseWith(FileAccess& file, Outcome outcome);

// Copies the NUL-terminated text into a field of size bytes, truncating if
// need be, and fills the rest of the field with zeros.
void CopyText(char* field, std::size_t size, const char* text);
