// Kernel records kept for the length of one engine call.
//
// A chart evaluates a few thousand segment states but touches only a dozen
// or so distinct records, and reading a record costs a system call. So each
// engine call opens one KernelRecordScope (the Python layer does so around
// every engine entry it calls; engine tests and benchmarks open their own):
// while the scope lives, the reader takes each record from the scope's
// store, reading it from the file the first time it is needed, and keeps a
// failed read's error so that every later use of that record in the call
// fails the same way. The store belongs to the thread that opened the scope
// and is freed when the scope ends: nothing read survives from one call to
// the next or is seen by another thread, and every call reads the file
// afresh. The store also lists the files the call read, so that the call
// can check them once its reads are done (check_unchanged in spk.hpp). A
// scope opened while another is open on the same thread uses the outer
// one's store. Without a scope every evaluation reads its record.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/base/spk_error.hpp"

namespace pv {

struct KernelFile;

// The records read during one engine call: each record's decoded words, or
// the error its read gave, by file and byte offset.
class RecordStore {
 public:
  // The stored words of the `words`-word record at byte `offset` of file
  // `file_id`; otherwise `read(out)` fills `out` (decoded words) from the
  // file and its result is kept, a failure included. A record larger than
  // the store's whole budget is read into `spill` and not kept.
  template <class Read>
  std::expected<std::span<const double>, SpkError> record(std::uint64_t file_id,
                                                          std::uint64_t offset,
                                                          std::uint64_t words, Read&& read,
                                                          std::vector<double>& spill);

  // Adds `file` to the files read, once.
  void note_read(const KernelFile& file);
  std::span<const KernelFile* const> files_read() const { return files_; }

 private:
  // Words kept at most (16 MiB); a call that needs more starts the store
  // afresh, so a long search stays bounded and merely reads some records
  // again.
  static constexpr std::uint64_t kBudgetWords = std::uint64_t{1} << 21;
  // Room made at the first record: a chart's records fit in it.
  static constexpr std::size_t kFirstWords = 2048;

  struct Slot {
    std::uint64_t file_id = 0;
    std::uint64_t offset = 0;
    std::uint64_t words = 0;  // 0 marks an empty slot (records have 3 words or more)
    std::uint64_t start = 0;  // first word in `words_`
    std::int64_t error = -1;  // index in `errors_`, or -1 when the read succeeded
  };

  Slot* find(std::uint64_t file_id, std::uint64_t offset, std::uint64_t words);
  // Adds a slot for a key not yet stored.
  void insert(const Slot& slot);
  void clear();

  std::vector<Slot> slots_;  // open addressing, a power of two long
  std::size_t used_ = 0;
  std::vector<double> words_;
  std::vector<SpkError> errors_;
  std::vector<const KernelFile*> files_;  // kept when the records are dropped
};

// Opens the record store of an engine call on this thread, or joins the one
// already open; the store is freed when the scope that opened it ends.
class KernelRecordScope {
 public:
  KernelRecordScope();
  ~KernelRecordScope();
  KernelRecordScope(const KernelRecordScope&) = delete;
  KernelRecordScope& operator=(const KernelRecordScope&) = delete;

  // The files read in this scope's store so far.
  std::span<const KernelFile* const> files_read() const;

 private:
  std::unique_ptr<RecordStore> store_;  // null when an outer scope's store serves
};

// The store of this thread's open scope, or null.
RecordStore* active_record_store();

template <class Read>
std::expected<std::span<const double>, SpkError> RecordStore::record(
    std::uint64_t file_id, std::uint64_t offset, std::uint64_t words, Read&& read,
    std::vector<double>& spill) {
  if (const Slot* slot = find(file_id, offset, words)) {
    if (slot->error >= 0) return std::unexpected(errors_[static_cast<std::size_t>(slot->error)]);
    return std::span<const double>(words_.data() + slot->start, slot->words);
  }
  if (words > kBudgetWords) {
    spill.resize(words);
    if (auto ok = read(std::span<double>(spill)); !ok) return std::unexpected(std::move(ok.error()));
    return std::span<const double>(spill);
  }
  if (words_.size() + words > kBudgetWords) clear();
  if (words_.capacity() == 0) words_.reserve(kFirstWords);
  const std::size_t start = words_.size();
  words_.resize(start + words);
  auto ok = read(std::span<double>(words_.data() + start, words));
  Slot slot{file_id, offset, words, start, -1};
  if (!ok) {
    words_.resize(start);
    errors_.push_back(ok.error());
    slot.error = static_cast<std::int64_t>(errors_.size() - 1);
    insert(slot);
    return std::unexpected(std::move(ok.error()));
  }
  insert(slot);
  return std::span<const double>(words_.data() + start, words);
}

}  // namespace pv
