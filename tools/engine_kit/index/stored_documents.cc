/*
 * Serialises documents one at a time into an open block, which is closed once it reaches the size
 * limit: its bytes go to the end of the finished blocks and its checkpoint is recorded. Documents
 * are numbered by the order of the add_document calls. The last, partly filled block is closed
 * only by finish, which then hands blocks and checkpoints to write_doc_store. The schema is held
 * by reference and must outlive the writer.
 */
#include "tools/engine_kit/index/stored_documents.h"

#include <bit>

#include "engine/storage/vint.h"
#include "tools/engine_kit/store/doc_store_writer.h"

namespace orvalin::kit {
namespace {

void put_le(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void put_bytes(std::vector<std::uint8_t>& out, const auto& bytes) {
  append_vint(out, bytes.size());
  out.insert(out.end(), bytes.begin(), bytes.end());
}

void put_value(std::vector<std::uint8_t>& out, const DocValue& value) {
  struct Visitor {
    std::vector<std::uint8_t>& out;
    void operator()(const std::string& v) const { put_bytes(out, v); }
    void operator()(std::uint64_t v) const { put_le(out, v, 8); }
    void operator()(std::int64_t v) const { put_le(out, static_cast<std::uint64_t>(v), 8); }
    void operator()(double v) const { put_le(out, std::bit_cast<std::uint64_t>(v), 8); }
    void operator()(bool v) const { out.push_back(v ? 1 : 0); }
    void operator()(DateTime v) const { put_le(out, static_cast<std::uint64_t>(v.nanoseconds), 8); }
    void operator()(const BytesValue& v) const { put_bytes(out, v); }
  };
  std::visit(Visitor{out}, value);
}

bool is_stored(const FieldType& type) {
  return std::visit([](const auto& options) { return options.stored; }, type.options());
}

}  // namespace

StoredDocumentsWriter::StoredDocumentsWriter(const Schema& schema, std::uint64_t block_size)
    : schema_(schema), block_size_(block_size) {}

void StoredDocumentsWriter::add_document(const Document& document) {
  std::vector<std::uint8_t> doc;
  std::uint64_t count = 0;
  std::vector<std::uint8_t> values;
  for (const DocFieldValue& value : document.values()) {
    const FieldType& type = schema_.get_field_entry(value.field).field_type;
    if (!is_stored(type)) continue;
    put_le(values, value.field, 4);
    // The type letter comes from the schema while put_value encodes by the variant the value
    // holds, so the two must agree.
    values.push_back(static_cast<std::uint8_t>(type.value_type()));
    put_value(values, value.value);
    ++count;
  }
  // The count precedes the values but is known only after the loop, hence the separate buffer. A
  // document with nothing stored still writes a count of 0 and takes a number.
  append_vint(doc, count);
  doc.insert(doc.end(), values.begin(), values.end());
  put_bytes(block_, doc);
  ++doc_count_;
  // Tested after the append, so a document is never split and a block may run past the limit.
  if (block_.size() >= block_size_) close_block();
}

void StoredDocumentsWriter::close_block() {
  // Without this, finish would record an empty block whenever the last document had just closed
  // one.
  if (doc_count_ == block_first_doc_) return;
  append_vint(checkpoints_, block_first_doc_);
  append_vint(checkpoints_, doc_count_);
  // The size is taken before and after the append: blocks of 100 and 80 bytes give 0 to 100 and
  // 100 to 180.
  append_vint(checkpoints_, blocks_.size());
  blocks_.insert(blocks_.end(), block_.begin(), block_.end());
  append_vint(checkpoints_, blocks_.size());
  block_.clear();
  block_first_doc_ = doc_count_;
}

std::vector<std::uint8_t> StoredDocumentsWriter::finish() {
  close_block();
  DocStoreInput input;
  input.version = 2;
  input.decompressor_id = 0;  // blocks are stored uncompressed
  input.blocks = blocks_;
  if (!checkpoints_.empty()) input.layers.push_back(checkpoints_);
  return write_doc_store(input);
}

}  // namespace orvalin::kit
