/*
 * Opens party files, reads and writes them at given offsets, and reports failure as an Outcome or
 * as false. OpenPartyFile leaves the file open only on kDone; from then on the caller must close
 * it, through CloseWith where a step fails.
 */
#include "save/party_io.h"

#include <cstring>

#include "save/layout.h"

Outcome OpenPartyFile(FileAccess& file, const char* name, OpenMode mode) {
  if (name == nullptr || name[0] == '\0') return Outcome::kOpenFailed;
  switch (file.Open(name, mode)) {
    case OpenStatus::kOk:
      break;
    case OpenStatus::kInUse:
      return Outcome::kInUse;
    case OpenStatus::kReadOnly:
      return Outcome::kReadOnly;
    case OpenStatus::kAccessDenied:
      return Outcome::kAccessDenied;
    case OpenStatus::kMissing:
      return Outcome::kMissing;
    case OpenStatus::kFailed:
      return Outcome::kOpenFailed;
  }
  const std::int64_t length = file.Length();
  if (length < 0) return CloseWith(file, Outcome::kIoFailed);
  // A short file is not lengthened by a write nor half read.
  if (length < kMinPartyFileSize) return CloseWith(file, Outcome::kTooShort);
  return Outcome::kDone;
}

bool ReadAt(FileAccess& file, std::int64_t offset, void* buffer, std::size_t size) {
  if (!file.Seek(offset)) return false;
  return file.Read(buffer, size) == static_cast<std::int64_t>(size);
}

bool WriteAt(FileAccess& file, std::int64_t offset, const void* buffer, std::size_t size) {
  return file.Seek(offset) && file.Write(buffer, size);
}

Outcome CloseWith(FileAccess& file, Outcome outcome) {
  file.Close();
  return outcome;
}

void CopyText(char* field, std::size_t size, const char* text) {
  // With no room even for the NUL nothing is written; size - 1 below would wrap to a huge value.
  if (size == 0) return;
  std::size_t length = 0;
  if (text != nullptr) {
    while (length < size - 1 && text[length] != '\0') ++length;
  }
  if (length > 0) std::memcpy(field, text, length);
  // length is at most size - 1, so at least one zero is written: 20 characters into 16 bytes leave
  // 15 and a NUL.
  std::memset(field + length, 0, size - length);
}
