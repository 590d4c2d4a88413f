/*
 * Keeps each record's read result in a table of slots found by open addressing with linear
 * probing, keyed by file id, byte offset and word count. A slot with zero words is empty. insert
 * grows the table before it would become more than half full, so every probe reaches an empty slot
 * and ends. A thread-local pointer names the store of the outermost open scope, and inner scopes
 * share it.
 */
#include "engine/astronomy/ephemeris/record_store.hpp"

#include <algorithm>

namespace pv {
namespace {

constexpr std::size_t kFirstSlots = 64;

// The store of the outermost scope open on this thread.
thread_local RecordStore* active_store = nullptr;

std::size_t slot_hash(std::uint64_t file_id, std::uint64_t offset) {
  // Word offsets are multiples of 8, so the shift drops three bits that are always zero.
  std::uint64_t h = (offset >> 3) * 0x9E3779B97F4A7C15u ^ file_id * 0xC2B2AE3D27D4EB4Fu;
  return static_cast<std::size_t>(h ^ (h >> 29));
}

}  // namespace

RecordStore::Slot* RecordStore::find(std::uint64_t file_id, std::uint64_t offset,
                                     std::uint64_t words) {
  if (slots_.empty()) return nullptr;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = slot_hash(file_id, offset) & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.words == 0) return nullptr;
    if (slot.offset == offset && slot.file_id == file_id && slot.words == words) return &slot;
  }
}

void RecordStore::insert(const Slot& slot) {
  if (slots_.empty()) {
    slots_.resize(kFirstSlots);
  } else if (2 * (used_ + 1) > slots_.size()) {
    // The table doubles at one past half full: 64 slots holding 32 used give 2*33 = 66 > 64, so
    // the table grows to 128.
    std::vector<Slot> grown(slots_.size() * 2);
    const std::size_t mask = grown.size() - 1;
    for (const Slot& s : slots_) {
      if (s.words == 0) continue;
      std::size_t i = slot_hash(s.file_id, s.offset) & mask;
      while (grown[i].words != 0) i = (i + 1) & mask;
      grown[i] = s;
    }
    slots_.swap(grown);
  }
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = slot_hash(slot.file_id, slot.offset) & mask;
  while (slots_[i].words != 0) i = (i + 1) & mask;
  slots_[i] = slot;
  ++used_;
}

void RecordStore::note_read(const KernelFile& file) {
  // An Engine holds a few kernels, so a scan beats a set.
  if (std::find(files_.begin(), files_.end(), &file) == files_.end()) files_.push_back(&file);
}

void RecordStore::clear() {
  // Keeps the table's length and the list of files read, and empties every slot.
  slots_.assign(slots_.size(), Slot{});
  used_ = 0;
  words_.clear();
  errors_.clear();
}

KernelRecordScope::KernelRecordScope() {
  if (active_store != nullptr) return;
  store_ = std::make_unique<RecordStore>();
  active_store = store_.get();
}

KernelRecordScope::~KernelRecordScope() {
  // Only the scope that owns the store clears the pointer; an inner scope's end leaves the outer
  // store active.
  if (store_) active_store = nullptr;
}

std::span<const KernelFile* const> KernelRecordScope::files_read() const {
  // An inner scope reports the outer scope's files.
  const RecordStore* store = store_ ? store_.get() : active_store;
  return store->files_read();
}

RecordStore* active_record_store() { return active_store; }

}  // namespace pv
