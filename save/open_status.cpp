#include "save/file.h"

OpenStatus FailedOpenStatus(OpenError error, FileState state, OpenMode mode) {
  if (error == OpenError::kSharing) return OpenStatus::kInUse;
  // Windows refuses to open a folder as a file with access denied: the file
  // is gone as surely as when nothing has its name.
  if (error == OpenError::kNotFound || state == FileState::kFolder) return OpenStatus::kMissing;
  if (error != OpenError::kDenied) return OpenStatus::kFailed;
  // The mark only stops writing; a read refused on such a file was refused
  // for another reason.
  if (state == FileState::kReadOnlyFile && mode != OpenMode::kRead) return OpenStatus::kReadOnly;
  return OpenStatus::kAccessDenied;
}
