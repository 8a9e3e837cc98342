// What each write of this run replaced, kept so that it can be put back in
// place, and only while the file still holds what was written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "save/file.h"
#include "save/fingerprint.h"
#include "save/outcome.h"
#include "vocab/vocabulary.h"

inline constexpr int kHistoryDepth = 32;
// A member write with its stage touches 16 fields; the widest is the name.
inline constexpr int kRecordFields = 16;
inline constexpr int kFieldWidthMax = 16;

struct FieldChange {
  std::int32_t offset = 0;
  std::int32_t width = 0;
  std::uint8_t before[kFieldWidthMax] = {};
  std::uint8_t after[kFieldWidthMax] = {};
};

enum class WriteKind : std::uint8_t { kBasic, kMember };

struct WriteRecord {
  VocabularyRow fileName = {};
  std::int64_t length = 0;  // the file's length as it was written
  // The byte terms (see fingerprint.h) of every byte outside the fields, as
  // the write left them.
  std::uint64_t outside = 0;
  // A write or an undo failed part-way: each byte of a field may hold its
  // old value or its new one.
  bool partial = false;
  WriteKind kind = WriteKind::kBasic;
  std::int32_t slot = 0;     // the member written, for kMember
  VocabularyRow label = {};  // that member's name before the write
  std::int32_t count = 0;
  FieldChange fields[kRecordFields];
};

// The last kHistoryDepth records, newest last; the oldest goes when full.
class WriteHistory {
 public:
  int Count() const { return count_; }
  bool Empty() const { return count_ == 0; }
  const WriteRecord& Newest() const { return records_[count_ - 1]; }
  WriteRecord& Newest() { return records_[count_ - 1]; }
  void Push(const WriteRecord& record);
  void DropNewest();
  // The newest record and every older one of the same file.
  void DropNewestFile();

 private:
  WriteRecord records_[kHistoryDepth];
  int count_ = 0;
};

// Passes every access on to the file beneath and, between Begin and Finish,
// guards and records each write. An open for writing first reads the whole
// file: unless it is as expected (the fingerprint Begin was given, then
// followed through every write since), the open fails and changed() tells
// why. Each write records the bytes it replaced, read in the same open, and
// the bytes it writes; a write it cannot record is not made.
class RecordingFile final : public ForwardingFile {
 public:
  explicit RecordingFile(FileAccess& inner) : ForwardingFile(inner) {}

  void Begin(const char* fileName, WriteKind kind, int slot, const char* label,
             const Fingerprint& expected);
  // False when nothing was written since Begin.
  bool Finish(WriteRecord& record);
  // An open since Begin found the file other than expected.
  bool changed() const { return changed_; }
  // A byte of the file may differ from what it held at Begin: a write
  // changed one, or one failed and what it left could not be told apart
  // from the old bytes.
  bool moved() const { return moved_; }

  OpenStatus Open(const char* name, OpenMode mode) override;
  bool Seek(std::int64_t offset) override;
  std::int64_t Read(void* buffer, std::size_t size) override;
  bool Write(const void* buffer, std::size_t size) override;

 private:
  bool Overlaps(std::int64_t offset, std::size_t size) const;

  bool recording_ = false;
  bool writing_ = false;  // the open file passed the check
  bool changed_ = false;
  bool moved_ = false;
  std::int64_t at_ = 0;
  Fingerprint expected_;
  std::uint64_t firstSum_ = 0;  // the whole file's terms at the first open for writing
  WriteRecord record_;
};

// Puts back what the record's write replaced, last field first. Nothing is
// written unless the file has the record's length, every byte outside the
// fields is as the write left it, and every field holds what was written
// (for a partial record, each byte its old or its new value): else kChanged.
// A write that fails part-way marks the record partial, so that a later
// undo can finish the job.
Outcome UndoWrite(FileAccess& file, WriteRecord& record);
// The same checks alone, in an open for writing as the undo's, before the
// player is asked: kDone when the undo can go ahead.
Outcome CheckUndo(FileAccess& file, const WriteRecord& record);

// The bytes a field held before the record's write, or null when the
// record has no field at offset.
const std::uint8_t* BytesBefore(const WriteRecord& record, std::int64_t offset);
