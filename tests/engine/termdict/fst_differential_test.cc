// The FST reader against std::map over random key sets built by the kit's compiler.
// GCC 12 at -O3 sees an impossible length in the inlined comparison of the one-byte keys of a
// std::map below; the warning is issued in the library header, so it is silenced for the file.
#pragma GCC diagnostic ignored "-Wstringop-overread"
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <set>
#include <random>

#include "engine/termdict/fst_lookup.h"
#include "engine/termdict/fst_seek.h"
#include "tests/engine/termdict/fst_test_support.h"
#include "tools/engine_kit/termdict/fst_key_compiler.h"

namespace orvalin {
namespace {

using testing::collect;
using testing::Entries;
using testing::Key;
using testing::open_or_fail;
using Model = std::map<Key, std::uint64_t>;

// The length runs from 0 to max_length inclusive, so the empty key can come up, and a small
// alphabet makes many keys share their first bytes. The model's short keys use a to d (alphabet
// 4); probes drawn with 5 or 6 letters also contain e and f, which leads many of them off the
// stored paths.
Key random_key(std::mt19937_64& rng, std::size_t max_length, int alphabet) {
  Key key(rng() % (max_length + 1));
  for (auto& b : key) b = static_cast<std::uint8_t>('a' + rng() % alphabet);
  return key;
}

// Keys with short shared prefixes, a few keys over 128 bytes (up to 300), the empty key, and
// nodes that fan out to 1, 33, 64 and 256 transitions.
Model random_model(std::uint64_t seed, bool ordinal_outputs) {
  std::mt19937_64 rng(seed);
  std::set<Key> keys;
  keys.insert(Key{});
  for (int i = 0; i < 600; ++i) keys.insert(random_key(rng, 10, 4));
  for (int i = 0; i < 6; ++i) {
    Key long_key = random_key(rng, 0, 1);
    // 129 plus 0 to 171 gives 129 to 300 bytes, always past the 128 bytes an FstKeyBuffer starts
    // with. The copy with a zero byte appended is the very next key in lexicographic order.
    long_key.resize(129 + rng() % 172);
    for (auto& b : long_key) b = static_cast<std::uint8_t>(rng());
    keys.insert(long_key);
    long_key.push_back(0);  // a long key that extends another
    keys.insert(long_key);
  }
  for (const std::size_t fan_out : {1u, 33u, 64u, 256u}) {
    std::vector<std::uint8_t> bytes(256);
    std::iota(bytes.begin(), bytes.end(), 0);
    std::shuffle(bytes.begin(), bytes.end(), rng);
    for (std::size_t i = 0; i < fan_out; ++i) {
      // 256 cast to a byte is 0, so the second bytes are 1, 33, 64 and 0 and the four fans hang
      // under separate nodes. Each third byte ends one key and also leads on to 'z', so a final
      // state with a further transition is covered.
      keys.insert(Key{0xF0, static_cast<std::uint8_t>(fan_out), bytes[i]});
      keys.insert(Key{0xF0, static_cast<std::uint8_t>(fan_out), bytes[i], 'z'});
    }
  }
  Model model;
  std::uint64_t ordinal = 0;
  for (const auto& key : keys) {
    // The set iterates in key order, so ordinals rise with the keys. Otherwise a shift by 0 to 63
    // spreads the outputs over widths from a few bits to the full 64.
    model[key] = ordinal_outputs ? ordinal++ : (rng() >> (rng() % 64));
  }
  return model;
}

std::vector<std::uint8_t> build(const Model& model, std::uint64_t version) {
  std::vector<kit::FstEntry> entries;
  // The map hands over its keys sorted by unsigned bytes and free of duplicates.
  for (const auto& [key, output] : model) entries.push_back({key, output});
  auto bytes = kit::build_fst(entries, version);
  EXPECT_TRUE(bytes.has_value()) << bytes.error();
  return bytes.value_or(std::vector<std::uint8_t>{});
}

// The reference for range streams: vectors compare byte by byte and a prefix sorts before its
// extensions. When lower lies above upper no key passes both switches, so the stream is then
// expected to be empty.
bool within(const Key& key, const FstBound& lower, const FstBound& upper) {
  switch (lower.kind) {
    case FstBound::Kind::Unbounded: break;
    case FstBound::Kind::Included: if (key < lower.key) return false; break;
    case FstBound::Kind::Excluded: if (key <= lower.key) return false; break;
  }
  switch (upper.kind) {
    case FstBound::Kind::Unbounded: break;
    case FstBound::Kind::Included: if (key > upper.key) return false; break;
    case FstBound::Kind::Excluded: if (key >= upper.key) return false; break;
  }
  return true;
}

FstBound random_bound(std::mt19937_64& rng, const std::vector<Key>& stored) {
  Key key;
  switch (rng() % 5) {
    case 0: key = stored[rng() % stored.size()]; break;
    case 1: key = random_key(rng, 6, 5); break;
    case 2: key = stored[rng() % stored.size()]; key.push_back(static_cast<std::uint8_t>(rng())); break;
    case 3:  // a stored key cut short: a bound inside a run of single-transition nodes
      key = stored[rng() % stored.size()];
      // A length of 5 becomes 2 to 4 and a length of 4 becomes 2 to 4, so an even-length key may
      // stay whole. The + 1 keeps the modulus above zero for the empty key.
      key.resize(key.size() / 2 + rng() % (key.size() / 2 + 1));
      break;
    default: break;  // the empty key
  }
  switch (rng() % 3) {
    case 0: return FstBound::unbounded();
    case 1: return FstBound::included(key);
    default: return FstBound::excluded(key);
  }
}

class FstAgainstMap : public ::testing::TestWithParam<std::tuple<std::uint64_t, bool>> {};

TEST_P(FstAgainstMap, LookupsStreamsAndSeeksAgree) {
  const auto [version, ordinal_outputs] = GetParam();
  for (std::uint64_t seed = 1; seed <= 3; ++seed) {
    // The version is part of the seed, so the two versions run over different key sets.
    const Model model = random_model(seed * 7919 + version, ordinal_outputs);
    const auto bytes = build(model, version);
    const FstMap fst = open_or_fail(bytes);
    std::vector<Key> stored;
    // Never empty, since the model always holds the empty key; random_bound and the probes take a
    // remainder by its size.
    for (const auto& entry : model) stored.push_back(entry.first);

    for (const auto& [key, output] : model) {
      const auto found = lookup_fst_key(fst, key);
      ASSERT_TRUE(found.has_value()) << found.error().message;
      ASSERT_TRUE(found->found);
      ASSERT_EQ(found->output, output);
    }
    std::mt19937_64 rng(seed);
    for (int i = 0; i < 500; ++i) {
      Key probe = random_key(rng, 12, 6);
      if (i % 3 == 0) probe.push_back(static_cast<std::uint8_t>(rng()));
      const auto found = lookup_fst_key(fst, probe);
      ASSERT_TRUE(found.has_value());
      ASSERT_EQ(found->found, model.contains(probe));
    }

    for (int i = 0; i < 300; ++i) {
      const FstBound lower = random_bound(rng, stored);
      const FstBound upper = random_bound(rng, stored);
      Entries expected;
      for (const auto& entry : model) {
        if (within(entry.first, lower, upper)) expected.push_back(entry);
      }
      FstStream stream(fst, lower, upper);
      ASSERT_EQ(collect(stream), expected) << "bounds " << static_cast<int>(lower.kind) << "/"
                                           << static_cast<int>(upper.kind);
      // An ended stream stays ended.
      const auto after = stream.next();
      ASSERT_TRUE(after.has_value() && !after->has_value());

      const Key probe = i % 2 == 0 ? random_key(rng, 8, 5) : stored[rng() % stored.size()];
      // The first stored key not below the probe. Both seek functions must return that key's
      // output, or nothing when the probe lies past the last key.
      const auto at_or_after = model.lower_bound(probe);
      for (const auto& seek : {seek_fst_stream(fst, probe), seek_fst_lower_bound(fst, probe)}) {
        ASSERT_TRUE(seek.has_value());
        if (at_or_after == model.end()) {
          ASSERT_FALSE(seek->has_value());
        } else {
          ASSERT_EQ(seek->value_or(~0ULL), at_or_after->second);
        }
      }
    }
  }
}

// Four runs: versions 1 and 2, each with random and with ordinal outputs.
INSTANTIATE_TEST_SUITE_P(VersionsAndOutputs, FstAgainstMap,
                         ::testing::Combine(::testing::Values(1, 2), ::testing::Bool()));

// Nodes of 33 or more transitions carry their 256-byte input table in version 2 only.
TEST(FstVersions, OnlyVersionTwoWritesTheInputTable) {
  Model model;
  // Forty one-byte keys give the root 40 transitions and no other node more than one, so exactly
  // one table accounts for the difference in size.
  for (int b = 0; b < 40; ++b) model[Key{static_cast<std::uint8_t>(b)}] = static_cast<std::uint64_t>(b);
  EXPECT_EQ(build(model, 2).size(), build(model, 1).size() + 256);
}

}  // namespace
}  // namespace orvalin
