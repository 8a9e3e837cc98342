/*
 * Keeps what a series of field writes replaced and can put it back. After Begin, RecordingFile
 * lets an open for writing succeed only if the file's fingerprint is the expected one; Write then
 * stores the old and new bytes of each field and moves expected_ along, so that a further open in
 * the same recording can still match. Finish turns the first sum into the terms outside the
 * fields, which CheckUndo and UndoWrite compare with the file through RecordCheck. WriteHistory
 * stacks records in a fixed array.
 */
#include "save/history.h"

#include <algorithm>
#include <cstring>

#include "save/layout.h"
#include "save/party_io.h"

void WriteHistory::Push(const WriteRecord& record) {
  // At 32 records the oldest, at index 0, is overwritten by shifting the other 31 down, which
  // frees the last slot.
  if (count_ == kHistoryDepth) {
    std::copy(records_ + 1, records_ + count_, records_);
    --count_;
  }
  records_[count_++] = record;
}

void WriteHistory::DropNewest() {
  if (count_ > 0) --count_;
}

void WriteHistory::DropNewestFile() {
  if (count_ == 0) return;
  VocabularyRow name;
  std::memcpy(name, Newest().fileName, sizeof name);
  int kept = 0;
  // Compacts in place: kept never runs ahead of i, so no record is overwritten before it is
  // examined. Files A, B, A leave only B, with count_ at 1.
  for (int i = 0; i < count_; ++i) {
    if (std::strcmp(records_[i].fileName, name) != 0) records_[kept++] = records_[i];
  }
  count_ = kept;
}

void RecordingFile::Begin(const char* fileName, WriteKind kind, int slot, const char* label,
                          const Fingerprint& expected) {
  record_ = WriteRecord();
  CopyText(record_.fileName, sizeof record_.fileName, fileName);
  CopyText(record_.label, sizeof record_.label, label);
  record_.kind = kind;
  record_.slot = slot;
  expected_ = expected;
  firstSum_ = 0;
  recording_ = true;
  writing_ = false;
  changed_ = false;
  moved_ = false;
}

bool RecordingFile::Finish(WriteRecord& record) {
  recording_ = false;
  writing_ = false;
  if (record_.count == 0) return false;
  // Fields never overlap, so what lies outside them is the whole file's
  // terms less those of the bytes the fields held before.
  std::uint64_t outside = firstSum_;
  for (int i = 0; i < record_.count; ++i) {
    const FieldChange& field = record_.fields[i];
    outside -= BytesTerm(field.offset, field.before, static_cast<std::size_t>(field.width));
  }
  record_.outside = outside;
  record = record_;
  return true;
}

OpenStatus RecordingFile::Open(const char* name, OpenMode mode) {
  at_ = 0;
  writing_ = false;
  if (!recording_ || mode == OpenMode::kRead) return inner_.Open(name, mode);
  // The bytes a write replaces are read first, so a write opens for both.
  const OpenStatus status = inner_.Open(name, OpenMode::kReadWrite);
  if (status != OpenStatus::kOk) return status;
  Fingerprint now;
  // Taking the fingerprint moves the inner file's position but not at_, so the caller must Seek
  // before its first Write, as WriteAt does.
  if (!TakeFingerprint(inner_, now) || now != expected_) {
    // A length of -1 means the fingerprint could not be taken, which is a failed read and no proof
    // of a change.
    changed_ = changed_ || now.length >= 0;
    inner_.Close();
    return OpenStatus::kFailed;
  }
  // Only an open before the first recorded field sets the base; later sums already contain new
  // bytes, while Finish subtracts the old ones.
  if (record_.count == 0) {
    record_.length = now.length;
    firstSum_ = now.sum;
  }
  writing_ = true;
  return OpenStatus::kOk;
}

bool RecordingFile::Seek(std::int64_t offset) {
  if (!inner_.Seek(offset)) return false;
  at_ = offset;
  return true;
}

std::int64_t RecordingFile::Read(void* buffer, std::size_t size) {
  const std::int64_t got = inner_.Read(buffer, size);
  if (got > 0) at_ += got;
  return got;
}

bool RecordingFile::Overlaps(std::int64_t offset, std::size_t size) const {
  const std::int64_t end = offset + static_cast<std::int64_t>(size);
  for (int i = 0; i < record_.count; ++i) {
    const FieldChange& field = record_.fields[i];
    // Both ranges exclude their end: against a field at 168 of width 16, a write at 184 is clear
    // and one at 183 overlaps. Writing a field twice would record new bytes as old ones, and
    // Finish would subtract terms that firstSum_ never held.
    if (offset < field.offset + field.width && field.offset < end) return true;
  }
  return false;
}

bool RecordingFile::Write(const void* buffer, std::size_t size) {
  if (!recording_) return inner_.Write(buffer, size);
  if (!writing_ || size == 0 || size > kFieldWidthMax || record_.count == kRecordFields ||
      Overlaps(at_, size)) {
    return false;
  }
  FieldChange change;
  change.offset = static_cast<std::int32_t>(at_);
  change.width = static_cast<std::int32_t>(size);
  std::memcpy(change.after, buffer, size);
  // Demanding all size bytes keeps the write inside the existing file, so its length stays as
  // recorded. The read moved the position on, hence the Seek back.
  if (inner_.Read(change.before, size) != static_cast<std::int64_t>(size) || !inner_.Seek(at_)) {
    return false;
  }
  // Recorded before the write: one that fails may have written part of it.
  record_.fields[record_.count++] = change;
  if (!inner_.Write(buffer, size)) {
    record_.partial = true;
    expected_ = Fingerprint();  // no later open can know what the file holds
    // What the failed write left, if it can be read: unchanged, nothing moved.
    std::uint8_t now[kFieldWidthMax];
    const bool kept = inner_.Seek(change.offset) &&
                      inner_.Read(now, size) == static_cast<std::int64_t>(size) &&
                      std::memcmp(now, change.before, size) == 0;
    if (!kept) moved_ = true;
    return false;
  }
  if (std::memcmp(change.after, change.before, size) != 0) moved_ = true;
  expected_.sum += BytesTerm(change.offset, change.after, size);
  expected_.sum -= BytesTerm(change.offset, change.before, size);
  at_ += static_cast<std::int64_t>(size);
  return true;
}

namespace {

// Checks the whole file against a record: the terms of the bytes outside
// its fields, and each field's bytes.
class RecordCheck final : public ByteRuns {
 public:
  explicit RecordCheck(const WriteRecord& record) : record_(record) {}

  void Run(std::int64_t position, const std::uint8_t* bytes, std::size_t size) override {
    for (std::size_t i = 0; i < size; ++i) {
      const std::int64_t at = position + static_cast<std::int64_t>(i);
      const FieldChange* field = FieldAt(at);
      if (field == nullptr) {
        outside_ += ByteTerm(at, bytes[i]);
        continue;
      }
      const std::size_t k = static_cast<std::size_t>(at - field->offset);
      const bool written = bytes[i] == field->after[k];
      const bool old = bytes[i] == field->before[k];
      if (!written && !(record_.partial && old)) fieldsHold_ = false;
    }
  }

  // Means something only after ReadWhole has delivered the whole file, since outside_ grows until
  // then.
  bool Holds() const { return fieldsHold_ && outside_ == record_.outside; }

 private:
  const FieldChange* FieldAt(std::int64_t at) const {
    for (int f = 0; f < record_.count; ++f) {
      const FieldChange& field = record_.fields[f];
      if (at >= field.offset && at < field.offset + field.width) return &field;
    }
    return nullptr;
  }

  const WriteRecord& record_;
  std::uint64_t outside_ = 0;
  bool fieldsHold_ = true;
};

}  // namespace

namespace {

// Opens the record's file for writing and checks it against the record;
// the file stays open only when it holds what the record's write left.
Outcome OpenAsWritten(FileAccess& file, const WriteRecord& record) {
  const Outcome opened = OpenPartyFile(file, record.fileName, OpenMode::kReadWrite);
  // A file shorter than any party file is not the one written.
  if (opened == Outcome::kTooShort) return Outcome::kChanged;
  if (opened != Outcome::kDone) return opened;
  const std::int64_t length = file.Length();
  if (length != record.length) return CloseWith(file, Outcome::kChanged);
  RecordCheck check(record);
  if (!ReadWhole(file, length, check)) return CloseWith(file, Outcome::kIoFailed);
  if (!check.Holds()) return CloseWith(file, Outcome::kChanged);
  return Outcome::kDone;
}

}  // namespace

// The file is closed again before the answer is used and may change in between, so UndoWrite
// repeats the checks itself.
Outcome CheckUndo(FileAccess& file, const WriteRecord& record) {
  const Outcome opened = OpenAsWritten(file, record);
  if (opened != Outcome::kDone) return opened;
  file.Close();
  return Outcome::kDone;
}

Outcome UndoWrite(FileAccess& file, WriteRecord& record) {
  const Outcome opened = OpenAsWritten(file, record);
  if (opened != Outcome::kDone) return opened;
  for (int i = record.count - 1; i >= 0; --i) {
    const FieldChange& field = record.fields[i];
    if (!WriteAt(file, field.offset, field.before, static_cast<std::size_t>(field.width))) {
      // If field 1 of three fails, field 2 already holds its old bytes, field 0 still its new ones
      // and field 1 perhaps a mix. The mark makes a later RecordCheck accept all of these.
      record.partial = true;
      return CloseWith(file, Outcome::kIoFailed);
    }
  }
  file.Close();
  return Outcome::kDone;
}

// Matches only a field's first byte: with a field at 168, offset 170 gives null. The pointer leads
// into record and is valid no longer than it.
const std::uint8_t* BytesBefore(const WriteRecord& record, std::int64_t offset) {
  for (int i = 0; i < record.count; ++i) {
    if (record.fields[i].offset == offset) return record.fields[i].before;
  }
  return nullptr;
}
