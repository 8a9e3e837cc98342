/*
 * Serves the file and directory seams from a map of names to nodes, without a disk. Open checks
 * the name and its lock and then keeps the name, not a pointer; each later access looks the node
 * up again, so a test may replace or remove a file while it is open. An access is checked for
 * misuse first, then for an armed fault, and only then touches the bytes. New nodes and written
 * bytes advance one shared clock, whose ticks listings report as the last write.
 */
#include "testsupport/memory_folder.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "testsupport/search_pattern.h"

void MemoryFolder::PutFile(const std::string& name, Bytes bytes) {
  Node& node = nodes_[name];
  node = Node();
  node.bytes = std::move(bytes);
  // Advanced before use, so the first stamp is 1. Putting the same bytes again still gives a new
  // stamp.
  node.lastWrite = ++clock_;
}

void MemoryFolder::PutFolder(const std::string& name) {
  Node& node = nodes_[name];
  node = Node();
  node.folder = true;
  node.lastWrite = ++clock_;
}

// An open file may be removed: it stays marked open, but its next access finds no bytes and counts
// as a misuse.
void MemoryFolder::Remove(const std::string& name) { nodes_.erase(name); }

void MemoryFolder::SetLock(const std::string& name, Lock lock) {
  const auto it = nodes_.find(name);
  // Locks are looked at in Open only, so one set on a file already open does not stop its reads
  // and writes.
  if (it != nodes_.end() && !it->second.folder) it->second.lock = lock;
}

const MemoryFolder::Bytes* MemoryFolder::File(const std::string& name) const {
  const auto it = nodes_.find(name);
  // The pointer goes to the live bytes: it shows later writes and is valid until the name is
  // removed.
  return it == nodes_.end() || it->second.folder ? nullptr : &it->second.bytes;
}

bool MemoryFolder::IsFolder(const std::string& name) const {
  const auto it = nodes_.find(name);
  return it != nodes_.end() && it->second.folder;
}

std::map<std::string, MemoryFolder::Entry> MemoryFolder::Entries() const {
  std::map<std::string, Entry> entries;
  for (const auto& node : nodes_)
    entries[node.first] = Entry{node.second.folder, node.second.bytes};
  return entries;
}

std::vector<std::string> MemoryFolder::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : nodes_) names.push_back(entry.first);
  return names;
}

// As with the other countdowns below, an n of zero or less disarms the fault.
void MemoryFolder::FailRead(int n) { readCountdown_ = n > 0 ? n : 0; }

void MemoryFolder::ShortRead(int n) { shortCountdown_ = n > 0 ? n : 0; }

void MemoryFolder::FailWrite(int n, std::size_t part) {
  writeCountdown_ = n > 0 ? n : 0;
  writePart_ = part;
}

void MemoryFolder::FailLength(int n) { lengthCountdown_ = n > 0 ? n : 0; }

void MemoryFolder::FailSeek(int n) { seekCountdown_ = n > 0 ? n : 0; }

void MemoryFolder::FailListing(int n, int after) {
  failedListings_ = n > 0 ? n : 0;
  listingFailsAfter_ = after > 0 ? after : 0;
}

// The part of a failing write and the place where a listing fails are kept, but they are read only
// once armed again, which sets them anew.
void MemoryFolder::Disarm() {
  failedListings_ = 0;
  readCountdown_ = 0;
  shortCountdown_ = 0;
  writeCountdown_ = 0;
  lengthCountdown_ = 0;
  seekCountdown_ = 0;
}

// Armed faults and the misuse count stay as they are.
void MemoryFolder::ResetCounts() {
  opens_ = 0;
  writes_ = 0;
  fired_ = false;
  firedInListing_ = false;
  writeFired_ = false;
}

void MemoryFolder::Fire() {
  // The flag is up while a visitor runs, so a fault in a read the visitor makes is booked to the
  // listing.
  if (listing_) {
    firedInListing_ = true;
  } else {
    fired_ = true;
  }
}

MemoryFolder::Bytes* MemoryFolder::OpenBytes() {
  const auto it = nodes_.find(openName_);
  return it == nodes_.end() || it->second.folder ? nullptr : &it->second.bytes;
}

OpenStatus MemoryFolder::Open(const char* name, OpenMode mode) {
  ++opens_;
  if (open_) {
    ++misuses_;
    // The earlier file is closed before the new name is looked at, so if this open fails, nothing
    // is open.
    open_ = false;
  }
  if (name == nullptr) {
    ++misuses_;
    return OpenStatus::kFailed;
  }
  // Its folder is always there: a name without a file is missing.
  const auto it = nodes_.find(name);
  // A folder gets the same answer as a name that does not exist.
  if (it == nodes_.end() || it->second.folder) return OpenStatus::kMissing;
  switch (it->second.lock) {
    case Lock::kInUse:
      return OpenStatus::kInUse;
    case Lock::kAccessDenied:
      return OpenStatus::kAccessDenied;
    case Lock::kReadOnly:
      if (mode != OpenMode::kRead) return OpenStatus::kReadOnly;
      break;
    case Lock::kNone:
      break;
  }
  open_ = true;
  openName_ = name;
  mode_ = mode;
  // No mode empties the file: opened for writing, it keeps its bytes until they are overwritten.
  position_ = 0;
  return OpenStatus::kOk;
}

std::int64_t MemoryFolder::Length() {
  const Bytes* bytes = open_ ? OpenBytes() : nullptr;
  // A misuse returns before the countdown and does not use up an armed fault; seeks, reads and
  // writes keep the same order.
  if (bytes == nullptr) {
    ++misuses_;
    return -1;
  }
  if (lengthCountdown_ > 0 && --lengthCountdown_ == 0) {
    Fire();
    return -1;
  }
  return static_cast<std::int64_t>(bytes->size());
}

bool MemoryFolder::Seek(std::int64_t offset) {
  if (!open_ || offset < 0) {
    ++misuses_;
    return false;
  }
  if (seekCountdown_ > 0 && --seekCountdown_ == 0) {
    Fire();
    return false;
  }
  // Positions past the end are allowed: a read there delivers 0 bytes, and a write fills the gap.
  position_ = offset;
  return true;
}

std::int64_t MemoryFolder::Read(void* buffer, std::size_t size) {
  const Bytes* bytes = open_ ? OpenBytes() : nullptr;
  if (bytes == nullptr || mode_ == OpenMode::kWrite) {
    ++misuses_;
    return -1;
  }
  // Both counted on every read, so that each keeps its place.
  const bool fails = readCountdown_ > 0 && --readCountdown_ == 0;
  const bool cut = shortCountdown_ > 0 && --shortCountdown_ == 0;
  if (fails) {
    Fire();
    return -1;
  }
  const std::int64_t end = static_cast<std::int64_t>(bytes->size());
  // With 10 bytes, position 7 and a size of 8, 3 bytes can be delivered, or 2 when the read is cut
  // short. At position 12 there are none.
  std::size_t count = position_ < end ? static_cast<std::size_t>(end - position_) : 0;
  if (count > size) count = size;
  if (cut && count > 0) {
    Fire();
    --count;
  }
  if (count > 0) std::memcpy(buffer, bytes->data() + position_, count);
  position_ += static_cast<std::int64_t>(count);
  return static_cast<std::int64_t>(count);
}

bool MemoryFolder::Write(const void* buffer, std::size_t size) {
  // Counted ahead of every check, so misused and failing writes are in the number too.
  ++writes_;
  Bytes* bytes = open_ ? OpenBytes() : nullptr;
  if (bytes == nullptr || mode_ == OpenMode::kRead) {
    ++misuses_;
    return false;
  }
  std::size_t count = size;
  bool complete = true;
  if (writeCountdown_ > 0 && --writeCountdown_ == 0) {
    Fire();
    writeFired_ = true;
    // For a size of 10, a part of 4 writes 4 bytes and a part of 20 writes 9, so at least one is
    // missing.
    count = size == 0 ? 0 : std::min(writePart_, size - 1);
    complete = false;
  }
  if (count > 0) {
    // Written behind the end, the file grows as a real one would.
    const std::size_t end = static_cast<std::size_t>(position_) + count;
    // With 10 bytes, position 12 and 3 to write, the file grows to 15 and bytes 10 and 11 are
    // zero.
    if (end > bytes->size()) bytes->resize(end, 0);
    std::memcpy(bytes->data() + position_, buffer, count);
    position_ += static_cast<std::int64_t>(count);
    const auto node = nodes_.find(openName_);
    if (node != nodes_.end()) node->second.lastWrite = ++clock_;
  }
  return complete;
}

ListResult MemoryFolder::ForEachMatch(const char* pattern, Visitor& visitor) {
  std::vector<std::string> names;
  // The names are copied before any visit, because a visitor may change the map while the loop
  // below runs.
  for (const auto& entry : nodes_) {
    if (SearchMatches(pattern, entry.first)) names.push_back(entry.first);
  }
  // The map is in plain byte order, while the listing folds case first.
  std::sort(names.begin(), names.end(), SearchListedBefore);
  const bool fails = failedListings_ > 0;
  // Used up at the start, so it counts even if the visitor stops the listing before the failure
  // comes.
  if (fails) --failedListings_;
  // The catalogue reads each file while the search is open.
  listing_ = true;
  ListResult result = ListResult::kListed;
  // With three matches, a failure armed after 1 visits one name and fails; armed after 5, it
  // visits all three and then fails.
  for (std::size_t i = 0;; ++i) {
    // One armed past the last match fails at the end.
    if (fails && (i == static_cast<std::size_t>(listingFailsAfter_) || i == names.size())) {
      Fire();
      result = ListResult::kFailed;
      break;
    }
    if (i == names.size()) break;
    // A name removed while the search is open is still found, as a real
    // search may; what it held is no longer known.
    const std::string& name = names[i];
    EntryStamp stamp;
    const auto node = nodes_.find(name);
    if (node != nodes_.end()) {
      stamp.size = node->second.folder ? 0 : static_cast<std::int64_t>(node->second.bytes.size());
      stamp.lastWrite = node->second.lastWrite;
    }
    // A visitor that stops early still leaves the result at kListed.
    if (!visitor.Visit(name.c_str(), stamp)) break;
  }
  listing_ = false;
  return result;
}
