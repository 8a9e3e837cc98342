/*
 * Forwards file calls to the file beneath and, on request, runs an action before an open or makes
 * opens, reads and writes fail. Both ways to open end in OpenWith, which runs a due action, opens,
 * then appends a log entry; reads and writes mark the last entry. A countdown drops by one per
 * call, and the call that brings it to zero gets the fault.
 */
#include "testsupport/fault_file.h"

#include <utility>

void FaultFile::BeforeOpen(int n, Action action) {
  // There is one slot for both kinds of armed action, so arming either replaces the other.
  action_ = std::move(action);
  // Zero would mean waiting for a write, so anything below 1 becomes the next open.
  openCountdown_ = n > 0 ? n : 1;
  afterWrite_ = false;
  actionAt_ = -1;
}

void FaultFile::AfterWritingOpen(Action action) {
  action_ = std::move(action);
  openCountdown_ = 0;
  afterWrite_ = true;
  actionAt_ = -1;
}

void FaultFile::FailOpens(OpenStatus status, bool writeModesOnly) {
  failing_ = status;
  writeModesOnly_ = writeModesOnly;
}

void FaultFile::FailRead(int n) { readCountdown_ = n > 0 ? n : 0; }

void FaultFile::FailWrite(int n, std::size_t part) {
  writeCountdown_ = n > 0 ? n : 0;
  writePart_ = part;
}

void FaultFile::DuringReads(Action action) { duringReads_ = std::move(action); }

void FaultFile::Disarm() {
  action_ = nullptr;
  openCountdown_ = 0;
  afterWrite_ = false;
  readCountdown_ = 0;
  writeCountdown_ = 0;
}

void FaultFile::ClearLog() {
  log_.clear();
  actionAt_ = -1;
  openAt_ = -1;
}

const FaultFile::OpenEntry* FaultFile::openEntry() const {
  // After ClearLog a file may still be open, but its entry is gone, so the answer is null and
  // DuringReads stays quiet.
  return openAt_ >= 0 && openAt_ < static_cast<int>(log_.size()) && inner_.IsOpen()
             ? &log_[static_cast<std::size_t>(openAt_)]
             : nullptr;
}

void FaultFile::Close() {
  openAt_ = -1;
  inner_.Close();
}

int FaultFile::faultAt() const {
  for (std::size_t i = 0; i < log_.size(); ++i) {
    if (log_[i].faulted) return static_cast<int>(i);
  }
  return -1;
}

int FaultFile::lastWritingOpen() const {
  // Runs on i - 1 because an unsigned index cannot pass below zero: writes of 0, 2, 0 give index
  // 1.
  for (std::size_t i = log_.size(); i > 0; --i) {
    if (log_[i - 1].writes > 0) return static_cast<int>(i - 1);
  }
  return -1;
}

OpenStatus FaultFile::Open(const char* name, OpenMode mode) { return OpenWith(name, mode, false); }

OpenStatus FaultFile::OpenShared(const char* name) { return OpenWith(name, OpenMode::kRead, true); }

OpenStatus FaultFile::OpenWith(const char* name, OpenMode mode, bool shared) {
  bool due = false;
  if (action_) {
    if (openCountdown_ > 0) {
      // With n = 2 the first open lowers the count to 1 and the second to 0, which makes the
      // action due.
      due = --openCountdown_ == 0;
    } else if (afterWrite_) {
      due = !log_.empty() && log_.back().writes > 0;
    }
  }
  if (due) {
    // Taken out first: the action may arm another.
    Action action = std::move(action_);
    action_ = nullptr;
    afterWrite_ = false;
    // The entry is pushed only later, so the size is its index, as long as the action opens
    // nothing through this object.
    actionAt_ = static_cast<int>(log_.size());
    action();
  }
  OpenEntry entry;
  entry.name = name != nullptr ? name : "";
  entry.mode = mode;
  entry.shared = shared;
  const bool fails = failing_ != OpenStatus::kOk && (!writeModesOnly_ || mode != OpenMode::kRead);
  entry.status = fails ? failing_ : shared ? inner_.OpenShared(name) : inner_.Open(name, mode);
  log_.push_back(entry);
  openAt_ = entry.status == OpenStatus::kOk ? static_cast<int>(log_.size()) - 1 : -1;
  return entry.status;
}

std::int64_t FaultFile::Read(void* buffer, std::size_t size) {
  // Comes before the countdown, so the action also runs at a read that is about to fail.
  if (duringReads_ && openEntry() != nullptr) duringReads_();
  if (readCountdown_ > 0 && --readCountdown_ == 0) {
    if (!log_.empty()) log_.back().faulted = true;
    return -1;
  }
  return inner_.Read(buffer, size);
}

bool FaultFile::Write(const void* buffer, std::size_t size) {
  if (!log_.empty()) ++log_.back().writes;
  if (writeCountdown_ > 0 && --writeCountdown_ == 0) {
    if (!log_.empty()) log_.back().faulted = log_.back().writeFault = true;
    // For 10 bytes, a part of 4 writes 4 and a part of 12 writes 9, so a failed write is never
    // complete.
    const std::size_t part = size == 0 ? 0 : writePart_ < size ? writePart_ : size - 1;
    if (part > 0) inner_.Write(buffer, part);
    return false;
  }
  return inner_.Write(buffer, size);
}
