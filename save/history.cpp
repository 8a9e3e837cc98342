#include "save/history.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "save/layout.h"
#include "save/party_io.h"

void WriteHistory::Push(const WriteRecord& record) {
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
  for (int i = 0; i < count_; ++i) {
    if (std::strcmp(records_[i].fileName, name) != 0) records_[kept++] = records_[i];
  }
  count_ = kept;
}

void RecordingFile::Begin(const char* fileName, WriteKind kind, int slot, const char* label) {
  record_ = WriteRecord();
  CopyText(record_.fileName, sizeof record_.fileName, fileName);
  CopyText(record_.label, sizeof record_.label, label);
  record_.kind = kind;
  record_.slot = slot;
  recording_ = true;
}

bool RecordingFile::Finish(WriteRecord& record) {
  recording_ = false;
  if (record_.count == 0) return false;
  record = record_;
  return true;
}

OpenStatus RecordingFile::Open(const char* name, OpenMode mode) {
  // The bytes a write replaces are read first, so a write opens for both.
  at_ = 0;
  return inner_.Open(name, recording_ && mode == OpenMode::kWrite ? OpenMode::kReadWrite : mode);
}

std::int64_t RecordingFile::Length() {
  const std::int64_t length = inner_.Length();
  if (recording_) record_.length = length;
  return length;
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

bool RecordingFile::Write(const void* buffer, std::size_t size) {
  if (!recording_) return inner_.Write(buffer, size);
  if (size == 0 || size > kFieldWidthMax || record_.count == kRecordFields) return false;
  FieldChange& change = record_.fields[record_.count];
  change = FieldChange();
  change.offset = static_cast<std::int32_t>(at_);
  change.width = static_cast<std::int32_t>(size);
  if (inner_.Read(change.before, size) != static_cast<std::int64_t>(size) || !inner_.Seek(at_) ||
      !inner_.Write(buffer, size)) {
    return false;
  }
  std::memcpy(change.after, buffer, size);
  ++record_.count;
  at_ += static_cast<std::int64_t>(size);
  return true;
}

Outcome UndoWrite(FileAccess& file, const WriteRecord& record) {
  const Outcome opened = OpenPartyFile(file, record.fileName, OpenMode::kReadWrite);
  // A file shorter than any party file is not the one written.
  if (opened == Outcome::kTooShort) return Outcome::kChanged;
  if (opened != Outcome::kDone) return opened;
  if (file.Length() != record.length) return CloseWith(file, Outcome::kChanged);
  for (int i = 0; i < record.count; ++i) {
    const FieldChange& field = record.fields[i];
    std::uint8_t now[kFieldWidthMax];
    if (!ReadAt(file, field.offset, now, static_cast<std::size_t>(field.width))) {
      return CloseWith(file, Outcome::kIoFailed);
    }
    if (std::memcmp(now, field.after, static_cast<std::size_t>(field.width)) != 0) {
      return CloseWith(file, Outcome::kChanged);
    }
  }
  for (int i = record.count - 1; i >= 0; --i) {
    const FieldChange& field = record.fields[i];
    if (!WriteAt(file, field.offset, field.before, static_cast<std::size_t>(field.width))) {
      return CloseWith(file, Outcome::kIoFailed);
    }
  }
  file.Close();
  return Outcome::kDone;
}

namespace {

// The bytes a field held before the write, or null when it was not written.
const std::uint8_t* Before(const WriteRecord& record, std::int64_t offset) {
  for (int i = 0; i < record.count; ++i) {
    if (record.fields[i].offset == offset) return record.fields[i].before;
  }
  return nullptr;
}

}  // namespace

void DescribeUndo(const WriteRecord& record, char* text, std::size_t size) {
  if (size == 0) return;
  text[0] = '\0';
  if (record.kind == WriteKind::kBasic) {
    const std::uint8_t* search = Before(record, kBasicDataOffsets[kBasicSearch]);
    const std::uint8_t* money = Before(record, kBasicDataOffsets[kBasicMoney]);
    const std::uint8_t* level = Before(record, kBasicDataOffsets[kBasicLevel]);
    if (search != nullptr && money != nullptr && level != nullptr) {
      std::snprintf(text, size,
                    "[%s]の探索・所持金・レベルを書き込み前の %d・%d・%d に戻して宜しいですか？",
                    record.fileName, search[0], money[0] + 256 * money[1], level[0]);
      return;
    }
  } else {
    const int slot = record.slot >= 0 && record.slot < kMemberSlotCount ? record.slot : 0;
    const std::uint8_t* character = Before(record, kMemberSlotOffsets[slot]);
    const char* name = character != nullptr ? kCharacterNames.Text(character[0]) : record.label;
    const std::uint8_t* stage = Before(record, kStageOffset);
    if (stage != nullptr) {
      std::snprintf(text, size,
                    "[%s]のメンバー%d(%s)とステージ(%s)を書き込み前の内容に戻して宜しいですか？",
                    record.fileName, slot + 1, name, kStageNames.Text(stage[0]));
    } else {
      std::snprintf(text, size, "[%s]のメンバー%d(%s)を書き込み前の内容に戻して宜しいですか？",
                    record.fileName, slot + 1, name);
    }
    return;
  }
  std::snprintf(text, size, "[%s]を書き込み前の内容に戻して宜しいですか？", record.fileName);
}
