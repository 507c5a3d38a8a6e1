/*
 * Gathers terms and token counts in memory as documents are added, then encodes them field by
 * field into four composite bodies. The constructor fixes the set of indexed fields; add_document
 * opens a token-count slot for the current doc in each of them and then turns its values into term
 * keys, text through the field's analyzer and other values as one key each. finish reads these
 * maps without changing them. It sorts nothing, because the maps already hold keys in byte order
 * and postings were appended with rising doc ids.
 */
#include "tools/engine_kit/index/inverted_index_writer.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/schema/term.h"
#include "tools/engine_kit/index/fieldnorm_code.h"
#include "tools/engine_kit/postings/postings_writer.h"
#include "tools/engine_kit/storage/index_file_kit.h"
#include "tools/engine_kit/termdict/term_info_store_writer.h"

namespace orvalin::kit {
namespace {

// Docs in one full postings block. It has to agree with the block length the postings writer uses,
// or the norms flattened below would bound the wrong docs.
constexpr std::size_t kBlockLength = 128;
// A positions list of no positions: its length VInt 0, so position readers open it.
constexpr std::uint8_t kEmptyPositions = 0x80;

// Norms count only together with indexing: a type that asks for them but is not indexed gives
// false, as does a type with none of these options.
bool has_fieldnorms(const FieldType& type) {
  if (const auto* text = type.text_options()) return text->indexing && text->indexing->fieldnorms;
  if (const auto* json = type.json_object_options()) return json->indexing && json->indexing->fieldnorms;
  if (const auto* numeric = type.numeric_options()) return numeric->indexed && numeric->fieldnorms;
  if (const auto* date = type.date_options()) return date->indexed && date->fieldnorms;
  if (const auto* bytes = type.bytes_options()) return bytes->indexed && bytes->fieldnorms;
  if (const auto* ip = type.ip_addr_options()) return ip->indexed && ip->fieldnorms;
  return false;
}

std::vector<std::uint8_t> key_of(const KeyBytes8& key) { return {key.begin(), key.end()}; }

// The term key of a non-text value.
std::vector<std::uint8_t> value_key(const DocValue& value) {
  // Visiting needs an overload for each kind of value a document can hold. A bool shares the u64
  // encoding, with true as 1 and false as 0; bytes are used unchanged as the key.
  struct Visitor {
    std::vector<std::uint8_t> operator()(const std::string& text) const { return {text.begin(), text.end()}; }
    std::vector<std::uint8_t> operator()(std::uint64_t v) const { return key_of(encode_u64_key(v)); }
    std::vector<std::uint8_t> operator()(std::int64_t v) const { return key_of(encode_i64_key(v)); }
    std::vector<std::uint8_t> operator()(double v) const { return key_of(encode_f64_key(v)); }
    std::vector<std::uint8_t> operator()(bool v) const { return key_of(encode_u64_key(v ? 1 : 0)); }
    std::vector<std::uint8_t> operator()(DateTime v) const { return key_of(encode_i64_key(v.nanoseconds)); }
    std::vector<std::uint8_t> operator()(const BytesValue& v) const { return v; }
  };
  return std::visit(Visitor{}, value);
}

// Skip entries carry one (term frequency, field norm) pair per full block, which block-max
// pruning takes as the best score any doc of the block can reach. The postings writer pairs
// the block's largest frequency with the norm it is given for that doc, so every doc of a full
// block is given the block's smallest norm: the shortest length with the highest frequency
// bounds every doc's score from above.
std::vector<std::uint8_t> block_bound_norms(std::vector<std::uint8_t> norms) {
  // A last block that is not full keeps its own norms. With 300 docs, entries 0 to 127 and 128 to
  // 255 are flattened, while 256 to 299 stay as they are.
  for (std::size_t start = 0; start + kBlockLength <= norms.size(); start += kBlockLength) {
    const auto block = norms.begin() + static_cast<std::ptrdiff_t>(start);
    // Norm ids rise with length, so the smallest id is the shortest length.
    const std::uint8_t smallest = *std::min_element(block, block + kBlockLength);
    std::fill(block, block + kBlockLength, smallest);
  }
  return norms;
}

// Lowest byte first: 258 is written as 2, 1 and six zero bytes.
void put_u64_le(std::vector<std::uint8_t>& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

InvertedIndexWriter::InvertedIndexWriter(const Schema& schema, const TokenizerManager& tokenizers)
    : schema_(schema), tokenizers_(tokenizers) {
  // The lookup by index creates an empty entry, and having an entry is what marks a field as
  // indexed: add_document skips values of fields without one.
  for (Field field = 0; field < schema.num_fields(); ++field) {
    if (postings_record_option(schema.get_field_entry(field).field_type)) fields_[field];
  }
}

// Counts one occurrence of a key in the current doc. Docs arrive in rising order, so only the last
// posting can belong to this doc. A key met twice in doc 4 and once in doc 7 ends as the postings
// {4, 2} and {7, 1}.
void InvertedIndexWriter::add_token(Field field, std::vector<std::uint8_t> key) {
  FieldInversion& inversion = fields_[field];
  auto& postings = inversion.terms[std::move(key)];
  if (!postings.empty() && postings.back().doc == doc_count_) {
    ++postings.back().term_freq;
  } else {
    postings.push_back({doc_count_, 1});
  }
  ++inversion.total_tokens;
  // Relies on the slot add_document pushed for this doc before handling its values.
  ++inversion.doc_tokens[doc_count_];
}

std::expected<void, std::string> InvertedIndexWriter::add_value(Field field, const DocValue& value) {
  const FieldEntry& entry = schema_.get_field_entry(field);
  const auto* text = std::get_if<std::string>(&value);
  const TextOptions* options = entry.field_type.text_options();
  // A value that does not go through an analyzer counts as exactly one token.
  if (text == nullptr || options == nullptr) {
    add_token(field, value_key(value));
    return {};
  }
  std::unique_ptr<Tokenizer>& analyzer = analyzers_[field];
  // An unknown tokenizer name is therefore an error only once a document brings text for the
  // field. Reading the indexing options relies on the field being in fields_, which add_document
  // checks first.
  if (!analyzer) {
    const std::string& tokenizer_name = options->indexing->tokenizer.name;
    analyzer = tokenizers_.get(tokenizer_name);
    if (!analyzer) {
      return std::unexpected(fmt::format("field '{}' names the tokenizer '{}', which is not registered",
                                         entry.name, tokenizer_name));
    }
  }
  auto stream = analyzer->token_stream(*text);
  while (stream->advance()) {
    const std::string& token = stream->token().text;
    add_token(field, std::vector<std::uint8_t>(token.begin(), token.end()));
  }
  return {};
}

std::expected<void, std::string> InvertedIndexWriter::add_document(const Document& document) {
  // Fields the doc leaves out get a slot too, so doc_tokens stays indexed by doc id and a missing
  // field counts as 0 tokens.
  for (auto& [field, inversion] : fields_) inversion.doc_tokens.push_back(0);
  for (const DocFieldValue& value : document.values()) {
    if (!fields_.contains(value.field)) continue;
    // On failure the doc's slots and earlier tokens remain and doc_count_ does not move, so the
    // writer must not be used further.
    if (auto added = add_value(value.field, value.value); !added) return added;
  }
  ++doc_count_;
  return {};
}

std::expected<InvertedIndexFiles, std::string> InvertedIndexWriter::finish() const {
  CompositeBuilder terms;
  CompositeBuilder postings;
  CompositeBuilder positions;
  CompositeBuilder fieldnorms;
  for (const auto& [field, inversion] : fields_) {
    const FieldType& type = schema_.get_field_entry(field).field_type;
    const bool with_norms = has_fieldnorms(type);
    // For a field without norms, this constant 1 is what the postings writer is given for each
    // doc.
    std::vector<std::uint8_t> norms(doc_count_, 1);
    if (with_norms) {
      std::ranges::transform(inversion.doc_tokens, norms.begin(), fieldnorm_id_of);
      fieldnorms.add_part(field, 0, norms);
    }
    // A field without terms gets no dictionary, postings or positions part, but its norms, if it
    // has them, were added above.
    if (inversion.terms.empty()) continue;

    const RecordOption record = *postings_record_option(type);
    const bool with_positions = record == RecordOption::WithFreqsAndPositions;
    FieldPostingsWriter writer(record);
    TermDictionaryInput dictionary;
    dictionary.with_kind_word = true;
    std::vector<std::uint8_t> field_positions;
    for (const auto& [key, list] : inversion.terms) {
      TermPostings term;
      for (const Posting& posting : list) {
        term.docs.push_back(posting.doc);
        term.term_freqs.push_back(posting.term_freq);
        term.fieldnorm_ids.push_back(norms[posting.doc]);
      }
      term.fieldnorm_ids = block_bound_norms(std::move(term.fieldnorm_ids));
      auto info = writer.add_term(term);
      if (!info) return std::unexpected(info.error());
      if (with_positions) {
        // Each term gets its own one-byte range, end excluded: the third term of the field gets 2
        // to 3.
        info->positions_bytes = {field_positions.size(), field_positions.size() + 1};
        field_positions.push_back(kEmptyPositions);
      }
      // Keys and infos are parallel lists, so both must grow by one for each term.
      dictionary.terms.push_back(key);
      dictionary.infos.push_back(*info);
    }
    auto dictionary_bytes = write_term_dictionary(dictionary);
    if (!dictionary_bytes) {
      return std::unexpected(fmt::format("the term dictionary of field '{}': {}", schema_.get_field_name(field),
                                         dictionary_bytes.error()));
    }
    std::vector<std::uint8_t> field_postings;
    // The total includes repeats: a doc holding one term three times adds 3. It fills the first
    // eight bytes of the part, ahead of the postings of all terms.
    put_u64_le(field_postings, inversion.total_tokens);
    field_postings.insert(field_postings.end(), writer.bytes().begin(), writer.bytes().end());
    terms.add_part(field, 0, *dictionary_bytes);
    postings.add_part(field, 0, field_postings);
    // Added even when the field keeps no positions and the bytes are empty, so a field with terms
    // has a part in all three bodies.
    positions.add_part(field, 0, field_positions);
  }
  return InvertedIndexFiles{terms.finish(), postings.finish(), positions.finish(), fieldnorms.finish()};
}

}  // namespace orvalin::kit
