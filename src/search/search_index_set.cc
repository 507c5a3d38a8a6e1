/*
 * Keeps the state that searches share once the indexes are open: a failed flag for each index and
 * a cache of widened words. The flags are atomic and can be read without the lock, while the cache
 * is touched only under variant_lock_. stop_using links the two, setting a flag and then emptying
 * the cache.
 */
#include "src/search/search_index_set.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/platform/console_lines.h"
#include "base/text/printable_text.h"

namespace tolvaran {

// The lines name module files and index folders, whose names may hold control characters.
void report_search_to_standard_error(std::string_view line) {
  print_console_text(ConsoleStream::error, printable_text(line, true));
}

std::uint64_t SearchIndexSet::doc_count() const {
  std::uint64_t total = 0;
  for (const ModuleSearchIndex& index : indexes_) total += index.doc_count;
  return total;
}

bool SearchIndexSet::usable(std::size_t position) const {
  // A position out of range counts as unusable. Relaxed order is enough, as the flag publishes no
  // other data.
  return position < failed_.size() && !failed_[position].load(std::memory_order_relaxed);
}

bool SearchIndexSet::any_usable() const {
  return std::any_of(failed_.begin(), failed_.end(), [](const std::atomic<bool>& failed) { return !failed.load(); });
}

void SearchIndexSet::stop_using(std::size_t position, const Error& error) const {
  // exchange returns the old value, so when several threads see the same index fail, only the
  // first goes on to clear and report.
  if (position >= failed_.size() || failed_[position].exchange(true)) return;
  // Under the lock, so that lines of two indexes failing at once never interleave.
  std::lock_guard guard(variant_lock_);
  variant_cache_.clear();
  // The report runs with variant_lock_ held, so it must not call back into the cache methods,
  // which take the same lock.
  if (report_) report_(fmt::format("skipped {} after a failed search: {}\n", indexes_[position].shown_as, error.message));
}

std::optional<std::vector<std::string>> SearchIndexSet::cached_variants(std::string_view word) const {
  std::lock_guard guard(variant_lock_);
  const auto found = variant_cache_.find(word);
  if (found == variant_cache_.end()) return std::nullopt;
  // The copy is made while the lock is held, so a later clear by another thread cannot affect the
  // caller's list.
  return found->second;
}

void SearchIndexSet::store_variants(std::string_view word, const std::vector<std::string>& terms) const {
  std::lock_guard guard(variant_lock_);
  // The size is tested before the insert, so the cache never holds more than kVariantCacheWords
  // words.
  if (variant_cache_.size() >= kVariantCacheWords) variant_cache_.clear();
  variant_cache_.insert_or_assign(std::string(word), terms);
}

std::size_t SearchIndexSet::cached_words() const {
  std::lock_guard guard(variant_lock_);
  return variant_cache_.size();
}

}  // namespace tolvaran
