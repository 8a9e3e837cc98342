// What each write of this run replaced, kept so that it can be put back in
// place, and only while the file still holds what was written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "save/file.h"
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
  void Push(const WriteRecord& record);
  void DropNewest();
  // The newest record and every older one of the same file.
  void DropNewestFile();

 private:
  WriteRecord records_[kHistoryDepth];
  int count_ = 0;
};

// Passes every access on to the file beneath and, between Begin and Finish,
// records each write: the bytes it replaced, read in the same open, and the
// bytes it wrote. A write it cannot record is not made.
class RecordingFile final : public FileAccess {
 public:
  explicit RecordingFile(FileAccess& inner) : inner_(inner) {}

  void Begin(const char* fileName, WriteKind kind, int slot, const char* label);
  // False when nothing was written since Begin.
  bool Finish(WriteRecord& record);

  OpenStatus Open(const char* name, OpenMode mode) override;
  std::int64_t Length() override;
  bool Seek(std::int64_t offset) override;
  std::int64_t Read(void* buffer, std::size_t size) override;
  bool Write(const void* buffer, std::size_t size) override;
  void Close() override { inner_.Close(); }
  bool IsOpen() const override { return inner_.IsOpen(); }

 private:
  FileAccess& inner_;
  bool recording_ = false;
  std::int64_t at_ = 0;
  WriteRecord record_;
};

// Puts back what the record's write replaced, last field first. Nothing is
// written unless the file has the record's length and every field still
// holds what was written: else kChanged.
Outcome UndoWrite(FileAccess& file, const WriteRecord& record);

// The question before an undo: the file and what will come back.
void DescribeUndo(const WriteRecord& record, char* text, std::size_t size);
