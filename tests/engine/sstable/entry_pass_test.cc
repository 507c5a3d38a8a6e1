// Passing runs of key entries: the vector forms and the scalar form give the same last entry
// and count for the same bytes, from every position, with every `matched` and limit, over encoded
// keys (plain, damaged and escaped entries) and over bytes of no meaning.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "engine/sstable/entry_pass.h"
#include "tests/engine/sstable/sstable_test_support.h"

namespace orvalin {
namespace {

using testing::Bytes;

// The entries of sorted keys that share short prefixes and have suffixes of up to 16 bytes,
// so that both the nibble and the escaped form occur. `damage` bytes are then overwritten.
Bytes encoded_keys(std::mt19937& rng, std::size_t damage) {
  std::set<Bytes> keys;
  while (keys.size() < 120) {
    Bytes key(1 + rng() % 17);
    for (auto& b : key) b = static_cast<std::uint8_t>('a' + rng() % 3);
    keys.insert(std::move(key));
  }
  Bytes payload;
  const Bytes* previous = nullptr;
  for (const auto& key : keys) {
    std::size_t shared = 0;
    if (previous) {
      while (shared < std::min(key.size(), previous->size()) && key[shared] == (*previous)[shared]) ++shared;
    }
    kit::append_key_entry(payload, shared, Bytes(key.begin() + static_cast<std::ptrdiff_t>(shared), key.end()));
    previous = &key;
  }
  for (std::size_t i = 0; i < damage; ++i) payload[rng() % payload.size()] = static_cast<std::uint8_t>(rng());
  return payload;
}

Bytes random_bytes(std::mt19937& rng, std::size_t size) {
  Bytes bytes(size);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
  return bytes;
}

TEST(SSTableEntryPass, VectorAndScalarFormsAgreeFromEveryPosition) {
  struct Form {
    const char* name;
    EntryPass pass;
    bool supported;
  };
  std::vector<Form> forms;
  for (const Form& form : {Form{"AVX2", &pass_entries_avx2, entry_pass_avx2_supported()},
                           Form{"AVX-512", &pass_entries_avx512, entry_pass_avx512_supported()}}) {
    if (form.supported) forms.push_back(form);
  }
  if (forms.empty()) GTEST_SKIP() << "no vector form runs on this processor";
  std::mt19937 rng(5);
  std::vector<Bytes> payloads;
  for (const std::size_t damage : {0, 0, 3, 20}) payloads.push_back(encoded_keys(rng, damage));
  payloads.push_back(random_bytes(rng, 400));
  // Headers whose suffixes are all short: long runs inside one window.
  Bytes short_runs = random_bytes(rng, 300);
  for (auto& b : short_runs) b = static_cast<std::uint8_t>((b & 0x1F) | 0x08);
  payloads.push_back(short_runs);

  for (const auto& payload : payloads) {
    ASSERT_GT(payload.size(), kEntryPassSlack + 40);
    const std::size_t full = payload.size() - kEntryPassSlack;
    for (const std::size_t limit : {full, full - 17, std::size_t{33}}) {
      for (std::size_t last = 0; last < limit; ++last) {
        for (const std::size_t matched : {0, 1, 2, 3, 7, 15, 40}) {
          std::uint64_t scalar_passed = 5;
          const std::size_t scalar = pass_entries_scalar(payload.data(), limit, last, matched, scalar_passed);
          for (const Form& form : forms) {
            std::uint64_t vector_passed = 5;
            const std::size_t vector = form.pass(payload.data(), limit, last, matched, vector_passed);
            ASSERT_EQ(vector, scalar) << form.name << " last " << last << " matched " << matched << " limit " << limit;
            ASSERT_EQ(vector_passed, scalar_passed)
                << form.name << " last " << last << " matched " << matched << " limit " << limit;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace orvalin
