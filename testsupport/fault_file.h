// A file seam over another that brings faults inside one operation of the
// editor, between its opens and inside them: before the n-th open from now
// on, or before the first open after one that wrote, an action runs (another
// program takes the file, the game saves over it, the file is deleted);
// opens fail with a status while the disk or the network is gone; the n-th
// read fails, and the n-th write writes its first bytes and fails. Each
// open since ClearLog is kept with what happened in it, so that a test can
// tell where a fault came and whether the open it came in wrote. At every
// read, an action may look at the files while one is open, as the running
// game does when it saves beside the editor.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "save/file.h"

class FaultFile final : public ForwardingFile {
 public:
  using Action = std::function<void()>;

  struct OpenEntry {
    std::string name;
    OpenMode mode = OpenMode::kRead;
    bool shared = false;  // opened for reading while others may write
    OpenStatus status = OpenStatus::kOk;
    int writes = 0;           // Write calls, failed ones too
    bool faulted = false;     // a read or a write failed on request in it
    bool writeFault = false;  // a write
  };

  explicit FaultFile(FileAccess& inner) : ForwardingFile(inner) {}

  // The action runs once, right before the n-th open from now on (from 1),
  // or before the first open that follows an open with a Write call.
  void BeforeOpen(int n, Action action);
  void AfterWritingOpen(Action action);
  // Every open fails with status, without reaching the file beneath (kOk:
  // they reach it again); with writeModesOnly, the opens for writing only.
  void FailOpens(OpenStatus status, bool writeModesOnly = false);
  // The n-th Read from now on (from 1) returns -1; the n-th Write writes its
  // first part bytes (never all of them) and returns false.
  void FailRead(int n);
  void FailWrite(int n, std::size_t part);
  // The action runs at every Read, before it reads, while the file is open;
  // it stays until replaced (null: none). Disarm leaves it.
  void DuringReads(Action action);
  // Forgets the armed actions and faults; failing opens stay.
  void Disarm();

  void ClearLog();
  const std::vector<OpenEntry>& log() const { return log_; }
  // The log index of the open the action came before; -1 while it has not run.
  int actionAt() const { return actionAt_; }
  // The log index of the open a read or a write failed in; -1 for none.
  int faultAt() const;
  // Where the last entry with a Write call is; -1 for none.
  int lastWritingOpen() const;
  // The entry of the file open now; null while none is.
  const OpenEntry* openEntry() const;

  OpenStatus Open(const char* name, OpenMode mode) override;
  OpenStatus OpenShared(const char* name) override;
  std::int64_t Read(void* buffer, std::size_t size) override;
  bool Write(const void* buffer, std::size_t size) override;
  void Close() override;

 private:
  OpenStatus OpenWith(const char* name, OpenMode mode, bool shared);

  Action action_;
  int openCountdown_ = 0;  // 0: the action waits for an open after a write, if it is armed
  bool afterWrite_ = false;
  int actionAt_ = -1;
  OpenStatus failing_ = OpenStatus::kOk;
  bool writeModesOnly_ = false;
  int readCountdown_ = 0;
  int writeCountdown_ = 0;
  std::size_t writePart_ = 0;
  Action duringReads_;
  int openAt_ = -1;  // the log entry of the file open now, or -1
  std::vector<OpenEntry> log_;
};
