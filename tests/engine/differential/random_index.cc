/*
 * Draws small random indexes and the queries to run on them. random_index draws each segment first
 * as token lists and then converts that same segment into writer input, so both copies hold the
 * same words and deletions. random_query and random_disjunction pick fields and words from the
 * same vocabulary. All draws advance the one SeededDraw passed by reference, so adding, removing
 * or reordering a draw changes everything drawn after it.
 */
#include "tests/engine/differential/random_index.h"

#include <fmt/format.h>

namespace orvalin::testing {
namespace {

constexpr std::uint32_t kVocabularySize = 48;
constexpr std::uint32_t kTagWords = 8;  // tags come from the first words only

FieldEntry text_field(const char* name, RecordOption record, bool norms) {
  TextOptions options;
  options.indexing = TextFieldIndexing{record, norms, TokenizerName("default")};
  return {name, FieldType::str(std::move(options))};
}

std::string joined(const std::vector<std::string>& tokens) {
  std::string text;
  for (const std::string& token : tokens) {
    // Single spaces part the words, so w0 and w3 become "w0 w3"; an empty list gives an empty
    // string.
    if (!text.empty()) text += ' ';
    text += token;
  }
  return text;
}

std::vector<std::string> draw_tokens(SeededDraw& draw, const std::vector<std::string>& words, std::uint32_t length,
                                     std::uint32_t word_count) {
  std::vector<std::string> tokens;
  // Words are drawn independently, so one may repeat within a field, which gives term frequencies
  // above one.
  for (std::uint32_t i = 0; i < length; ++i) tokens.push_back(words[draw.skewed(word_count)]);
  return tokens;
}

std::uint32_t body_length(SeededDraw& draw) {
  // About four bodies in a hundred get 40 to 399 tokens; the rest get 0 to 30, so empty bodies
  // occur too.
  if (draw.chance(4)) return 40 + draw.below(360);  // past the exact length codes
  return draw.below(31);
}

RefSegment draw_segment(SeededDraw& draw, const std::vector<std::string>& words) {
  RefSegment segment;
  // About three segments in ten are tiny, with 1 to 20 docs, and the others hold 200 to 700; below
  // excludes its bound, hence 501.
  const std::uint32_t docs = draw.chance(30) ? 1 + draw.below(20) : 200 + draw.below(501);
  for (std::uint32_t d = 0; d < docs; ++d) {
    RefDocument doc;
    doc.tokens.resize(kRandomFieldCount);
    doc.tokens[kRandomBody] = draw_tokens(draw, words, body_length(draw), kVocabularySize);
    doc.tokens[kRandomTitle] = draw_tokens(draw, words, draw.below(7), kVocabularySize);
    doc.tokens[kRandomTags] = draw_tokens(draw, words, draw.below(4), kTagWords);
    segment.docs.push_back(std::move(doc));
  }
  if (draw.chance(50)) {
    // Deletion only marks doc ids: the doc stays in docs, so ids remain positions in that list for
    // both copies.
    for (std::uint32_t d = 0; d < docs; ++d) {
      if (draw.chance(12)) segment.deleted.insert(d);
    }
  }
  return segment;
}

kit::SegmentInput segment_input(const RefSegment& segment) {
  kit::SegmentInput input;
  for (const RefDocument& doc : segment.docs) {
    kit::Document out;
    for (std::uint32_t field = 0; field < kRandomFieldCount; ++field) {
      // An empty field still counts as a document of zero tokens.
      out.add_text(field, joined(doc.tokens[field]));
    }
    input.documents.push_back(std::move(out));
  }
  input.deleted_docs.assign(segment.deleted.begin(), segment.deleted.end());
  return input;
}

RefQuery draw_term(SeededDraw& draw, const RandomIndex& index) {
  const std::uint32_t pick = draw.below(100);
  const std::uint32_t field = pick < 60 ? kRandomBody : (pick < 85 ? kRandomTitle : kRandomTags);
  // Tags hold only the first kTagWords words, so a tag query draws from those; a later word could
  // not match there.
  const std::uint32_t words = field == kRandomTags ? kTagWords : kVocabularySize;
  std::string text = draw.chance(5) ? kAbsentWord : index.vocabulary[draw.skewed(words)];
  return RefQuery::term(field, std::move(text), !draw.chance(10));
}

}  // namespace

std::uint64_t SeededDraw::next() {
  // splitmix64
  std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

std::uint32_t SeededDraw::skewed(std::uint32_t n) {
  double total = 0;
  for (std::uint32_t i = 0; i < n; ++i) total += 1.0 / (i + 1);
  // The top 53 bits become a fraction in [0, 1), scaled to the sum of the weights. With n = 2 the
  // weights are 1 and 0.5; a point at 1.2 passes the first, leaving 0.2, and falls within the
  // second, so the result is 1.
  double at = static_cast<double>(next() >> 11) * 0x1.0p-53 * total;
  for (std::uint32_t i = 0; i < n; ++i) {
    at -= 1.0 / (i + 1);
    if (at < 0) return i;
  }
  // Reached only if rounding leaves the point at or just above zero after the last weight; n must
  // be positive, or this would wrap.
  return n - 1;
}

RandomIndex random_index(std::uint64_t seed) {
  SeededDraw draw(seed);
  RandomIndex index;
  for (std::uint32_t i = 0; i < kVocabularySize; ++i) index.vocabulary.push_back(fmt::format("w{}", i));

  index.corpus.fields.resize(kRandomFieldCount);
  // Must mirror the tags entry in the schema below, which records no frequencies and no norms;
  // otherwise the two sides would score tags by different rules.
  index.corpus.fields[kRandomTags] = RefField{.with_freqs = false, .with_norms = false};

  // Fields are added in the order of kRandomBody, kRandomTitle and kRandomTags, because documents
  // and queries refer to them by those numbers.
  SchemaBuilder builder;
  (void)builder.add_field(text_field("body", RecordOption::WithFreqs, true));
  (void)builder.add_field(text_field("title", RecordOption::WithFreqsAndPositions, true));
  (void)builder.add_field(text_field("tags", RecordOption::Basic, false));
  index.input.schema = builder.build();

  const std::uint32_t segments = 1 + draw.below(3);
  for (std::uint32_t s = 0; s < segments; ++s) {
    index.corpus.segments.push_back(draw_segment(draw, index.vocabulary));
    index.input.segments.push_back(segment_input(index.corpus.segments.back()));
  }
  return index;
}

RefQuery random_query(SeededDraw& draw, const RandomIndex& index, int depth) {
  const std::uint32_t pick = draw.below(100);
  // Depth falls by one at each nested query and zero forces a term, so the recursion ends.
  // Otherwise a pick below 30 gives a term, 30 to 41 a boost, 42 to 49 a constant score and the
  // rest a boolean.
  if (depth <= 0 || pick < 30) return draw_term(draw, index);
  if (pick < 42) {
    static constexpr float kBoosts[] = {0.5f, 1.5f, 2.0f, 3.0f, 0.0f};
    return RefQuery::boost(random_query(draw, index, depth - 1), kBoosts[draw.below(5)]);
  }
  if (pick < 50) {
    static constexpr float kScores[] = {1.0f, 2.5f, 0.75f};
    return RefQuery::constant(random_query(draw, index, depth - 1), kScores[draw.below(3)]);
  }
  std::vector<RefClause> clauses;
  std::size_t shoulds = 0;
  const std::uint32_t count = 1 + draw.below(5);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t occur = draw.below(100);
    RefClause clause;
    clause.occur = occur < 55 ? RefOccur::Should : (occur < 80 ? RefOccur::Must : RefOccur::MustNot);
    clause.query = random_query(draw, index, depth - 1);
    if (clause.occur == RefOccur::Should) ++shoulds;
    clauses.push_back(std::move(clause));
  }
  // The bound is exclusive, so three Should clauses allow a minimum of 0 to 4; 4 cannot be met,
  // which exercises that case too.
  const std::size_t minimum = draw.chance(60) ? 0 : draw.below(static_cast<std::uint32_t>(shoulds) + 2);
  return RefQuery::boolean(std::move(clauses), minimum);
}

RefQuery random_disjunction(SeededDraw& draw, const RandomIndex& index) {
  std::vector<RefClause> clauses;
  const std::uint32_t count = 2 + draw.below(5);
  for (std::uint32_t i = 0; i < count; ++i) {
    // Tags are left out because they store no frequencies, and the terms here are meant to read
    // them.
    const std::uint32_t field = draw.chance(70) ? kRandomBody : kRandomTitle;
    RefQuery term = RefQuery::term(field, index.vocabulary[draw.skewed(kVocabularySize)]);
    // A boosted term still opens a term scorer, so it stays in the disjunction that prunes.
    static constexpr float kBoosts[] = {0.5f, 2.0f, 3.0f};
    if (draw.chance(30)) term = RefQuery::boost(std::move(term), kBoosts[draw.below(3)]);
    clauses.push_back({RefOccur::Should, std::move(term)});
  }
  return RefQuery::boolean(std::move(clauses));
}

}  // namespace orvalin::testing
