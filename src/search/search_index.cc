/*
 * Builds the engine query for a request and runs it over one module's index. build_search_query
 * turns entries and relations into weighted clauses of one boolean query. search_index compiles
 * that query against a single searcher, collects the best hits of each segment into a shared
 * buffer, and lets FactIds translate the survivors from segment and document numbers into fact
 * ids. The searcher must be the same one throughout, because hits name segments by their position
 * in it.
 */
#include "src/search/search_index.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "base/text/unicode.h"
#include "engine/collector/top_score_collector.h"
#include "engine/columnar/open/fast_field_columns.h"
#include "engine/columnar/open/open_dynamic_column.h"
#include "engine/query/boolean_query/boolean_query.h"
#include "engine/query/boost_query.h"
#include "engine/query/const_score_query.h"
#include "engine/query/scoring_context.h"
#include "engine/query/term_query.h"
#include "engine/schema/term.h"
#include "src/search/hit_order.h"
#include "src/search/module_index_schema.h"

namespace tolvaran {
namespace {

using orvalin::BooleanClause;
using orvalin::Occurrence;
using orvalin::QueryBox;

constexpr float kEntryScore = 10.0f;
constexpr float kPhraseBonus = 2.0f;
constexpr float kStatementBoost = 0.05f;
constexpr float kRelationTextScore = 5.0f;
constexpr float kRelationNameScore = 3.0f;
constexpr std::size_t kMaxStatementTermBytes = 40;
// Marks an entry without a phrase clause. phrase_query would read this value as the object field,
// so the caller has to test for it first.
constexpr std::uint8_t kNoPhraseField = 2;

QueryBox term_query(orvalin::Field field, std::string_view text) {
  return std::make_unique<orvalin::TermQuery>(orvalin::make_text_term(field, text), orvalin::RecordOption::Basic);
}

// A clause list where every clause is optional needs one of them to match.
QueryBox boolean_query(std::vector<BooleanClause> clauses) {
  // Only a list made up entirely of Should clauses gets a minimum of one match. With a Must or
  // MustNot clause present, or with no clauses, the minimum is 0.
  const bool all_should = !clauses.empty() && std::all_of(clauses.begin(), clauses.end(), [](const BooleanClause& c) {
    return c.occur == Occurrence::Should;
  });
  return std::make_unique<orvalin::BooleanQuery>(std::move(clauses), all_should ? 1 : 0);
}

// Replaces the query's own score with a fixed one, so that matching several forms or rare terms
// adds nothing to it.
QueryBox const_score(QueryBox query, float score) {
  return std::make_unique<orvalin::ConstScoreQuery>(std::move(query), score);
}

// Each word through one of its forms in statement, subject or object.
std::optional<QueryBox> entry_query(const SearchEntry& entry) {
  std::vector<BooleanClause> words;
  for (const std::vector<std::string>& forms : entry.words) {
    if (forms.empty()) continue;
    std::vector<BooleanClause> any_form;
    for (const std::string& form : forms) {
      for (const orvalin::Field field : {kStatementField, kSubjectField, kObjectField}) {
        any_form.push_back({Occurrence::Should, term_query(field, form)});
      }
    }
    words.push_back({Occurrence::Must, boolean_query(std::move(any_form))});
  }
  if (words.empty()) return std::nullopt;
  // A single word needs no outer Must list, so its own query is returned directly.
  if (words.size() == 1) return std::move(words.front().query);
  return boolean_query(std::move(words));
}

// Every word of the entry through one of its forms in the one entity field.
QueryBox phrase_query(const SearchEntry& entry) {
  // Value 1 selects the subject and 0 the object; the caller has already kept out kNoPhraseField.
  const orvalin::Field field = entry.phrase_field % 2 == 1 ? kSubjectField : kObjectField;
  std::vector<BooleanClause> words;
  for (const std::vector<std::string>& forms : entry.words) {
    std::vector<BooleanClause> any_form;
    for (const std::string& form : forms) any_form.push_back({Occurrence::Should, term_query(field, form)});
    words.push_back({Occurrence::Must, boolean_query(std::move(any_form))});
  }
  return const_score(boolean_query(std::move(words)), kPhraseBonus);
}

// The fact id of each hit's document: the first value of its segment's "fact_id" column.
class FactIds {
 public:
  // Keeps a reference, so the searcher must outlive this object.
  explicit FactIds(const orvalin::Searcher& searcher) : searcher_(searcher) {}

  std::optional<std::uint32_t> of(const RankedHit& hit) {
    // One lookup both finds and inserts the segment's slot. A column that failed to open is
    // remembered as nullopt, so it is tried once per segment and not again for each hit.
    auto [slot, fresh] = columns_.try_emplace(hit.segment_ord);
    if (fresh) slot->second = open(hit.segment_ord);
    if (!slot->second) return std::nullopt;
    const orvalin::Column<std::uint64_t>& column = *slot->second;
    const auto rows = column.index.value_row_range_of_doc(hit.doc_id);
    // An empty row range means that the document has no fact id. The second test keeps the read
    // inside the column's values.
    if (rows.start >= rows.end || rows.start >= column.values->num_values()) return std::nullopt;
    return static_cast<std::uint32_t>(column.values->get_val(rows.start));
  }

 private:
  std::optional<orvalin::Column<std::uint64_t>> open(std::uint32_t segment_ord) const {
    if (segment_ord >= searcher_.segment_readers().size()) return std::nullopt;
    const auto& fast_fields = searcher_.segment_reader(segment_ord).fast_fields();
    auto handle = orvalin::find_fast_field_columns(fast_fields, "fact_id", orvalin::ColumnType::U64);
    // The handle can be an error or an empty optional; both mean that this segment yields no fact
    // ids, and its hits are dropped without failing the search.
    if (!handle || !*handle) return std::nullopt;
    auto column = orvalin::open_dynamic_column(**handle);
    if (!column) return std::nullopt;
    const auto* values = column->get_if<orvalin::DynamicColumnKind::U64>();
    if (!values) return std::nullopt;
    return *values;
  }

  const orvalin::Searcher& searcher_;
  std::map<std::uint32_t, std::optional<orvalin::Column<std::uint64_t>>> columns_;
};

}  // namespace

// Entries give optional, fixed-score clauses, so a document matching more of them ranks higher.
// Required entries, relations and exclusions are added afterwards as clauses of the same outer
// list.
QueryBox build_search_query(const SearchRequest& request) {
  std::vector<BooleanClause> main;
  std::vector<BooleanClause> required;
  std::vector<BooleanClause> statement_terms;
  for (const SearchEntry& entry : request.entries) {
    std::optional<QueryBox> query = entry_query(entry);
    if (!query) continue;
    // Has to come before the next statement, which moves the query away; the clone lets the same
    // condition serve once for scoring and once as a requirement.
    if (entry.required) required.push_back({Occurrence::Should, (*query)->box_clone()});
    main.push_back({Occurrence::Should, const_score(std::move(*query), kEntryScore * entry.weight)});
    if (entry.phrase_field != kNoPhraseField) main.push_back({Occurrence::Should, phrase_query(entry)});
    for (const std::vector<std::string>& forms : entry.words) {
      // Only the first form is used, which in a list from expand_query_terms is the word itself.
      // Longer words are left out of this clause but still count through their entry.
      if (!forms.empty() && forms.front().size() <= kMaxStatementTermBytes) {
        statement_terms.push_back({Occurrence::Should, term_query(kStatementField, forms.front())});
      }
    }
  }
  // Checked before the relations are added, so a request that has only relations gives no query.
  if (main.empty()) return nullptr;
  // The required entries are joined as alternatives: a document must match at least one of them,
  // not all. The score of 0 makes this a pure filter, since the entries have already been scored
  // above.
  if (!required.empty()) main.push_back({Occurrence::Must, const_score(boolean_query(std::move(required)), 0.0f)});
  if (!statement_terms.empty()) {
    // These terms keep the engine's own scoring, scaled down to 0.05, so they mainly order
    // documents whose fixed scores are equal.
    main.push_back({Occurrence::Should, std::make_unique<orvalin::BoostQuery>(boolean_query(std::move(statement_terms)),
                                                                              kStatementBoost)});
  }
  if (request.relation_text) {
    // The relation text is put in upper case before the lookup, while the relation names below are
    // looked up exactly as given.
    main.push_back(
        {Occurrence::Should, const_score(term_query(kRelationField, to_upper(*request.relation_text)), kRelationTextScore)});
  }
  if (!request.relation_names.empty()) {
    std::vector<BooleanClause> names;
    for (const std::string& name : request.relation_names) names.push_back({Occurrence::Should, term_query(kRelationField, name)});
    // The fixed score surrounds the whole list, so a document gets 3 once, however many of the
    // names match.
    main.push_back({Occurrence::Should, const_score(boolean_query(std::move(names)), kRelationNameScore)});
  }
  for (const std::string& name : request.excluded_relations)
    main.push_back({Occurrence::MustNot, term_query(kRelationField, name)});
  return boolean_query(std::move(main));
}

Result<std::vector<SearchHit>> search_index(const SearchRequest& request, const orvalin::IndexReader& reader,
                                            const std::string& index_name) {
  const orvalin::Searcher searcher = reader.searcher();
  const QueryBox query = build_search_query(request);
  // An empty request is a successful search without hits, not an error.
  if (!query) return std::vector<SearchHit>{};
  auto weight = query->weight(orvalin::ScoringContext::enabled(searcher));
  if (!weight) return fail(weight.error().message());

  // The upper bound is 2147483647, so the conversion to 32 bits below loses nothing, and a limit
  // of 0 is raised to 1.
  const std::size_t limit = std::clamp<std::size_t>(request.limit, 1, std::numeric_limits<std::uint32_t>::max() / 2);
  TopHitBuffer buffer(limit);
  const auto& segments = searcher.segment_readers();
  for (std::uint32_t ord = 0; ord < segments.size(); ++ord) {
    // Each segment is asked for the full limit, because all of the best hits may lie in one
    // segment; the buffer then keeps the best overall.
    auto hits = orvalin::top_n_collect_segment(static_cast<std::uint32_t>(limit), **weight, ord, segments[ord]);
    if (!hits) return fail(hits.error().message());
    for (const RankedHit& hit : *hits) push_ranked_hit(buffer, hit);
  }

  FactIds fact_ids(searcher);
  std::vector<SearchHit> found;
  for (const RankedHit& hit : finish_top_hits(buffer)) {
    // Hits without a fact id are dropped after the limit has been applied and are not replaced, so
    // the result can be shorter than the limit.
    if (const auto fact_id = fact_ids.of(hit)) found.push_back({index_name, *fact_id, hit.score});
  }
  return found;
}

}  // namespace tolvaran
