/*
 * Fills one map from target name to seeds, mostly by running the format writers over small fixed
 * inputs, with one helper for each group of targets. Where a target reads a head before the
 * format's own bytes, as for SSTables, postings and HTTP streams, the same head is put in front
 * here, so the two sides must change together. A writer that fails adds no seed and does not stop
 * the others.
 */
#include "tests/fuzz/seed_corpus.h"

#include <nlohmann/json.hpp>

#include <string_view>

#include "base/bytes/byte_reader.h"
#include "tools/engine_kit/postings/postings_writer.h"
#include "tools/engine_kit/sstable/sstable_writer.h"
#include "tools/engine_kit/store/doc_store_writer.h"
#include "tools/engine_kit/termdict/fst_key_compiler.h"
#include "tools/engine_kit/termdict/term_info_store_writer.h"
#include "tests/support/herbs_module.h"
#include "tools/qem_writer/module_builder.h"

namespace tolvaran::fuzz {
namespace {

// Copies the characters as bytes; a literal's closing null is not part of the view and stays out.
Seed seed_of(std::string_view text) { return {text.begin(), text.end()}; }

// An input of the service target: the port byte (0 the page, 1 the API), then the stream.
Seed stream_to(bool api_port, std::string_view stream) {
  // The target tests only the low bit of this byte.
  Seed seed = {static_cast<std::uint8_t>(api_port ? 1 : 0)};
  seed.insert(seed.end(), stream.begin(), stream.end());
  return seed;
}

// The herbs module with the search index built from its facts.
writer::ModuleDescription indexed_herbs_description() {
  writer::ModuleDescription description = testing::herbs_description();
  description.index_facts = true;
  return description;
}

// An index file's body: the file without its footer record, length and magic.
Seed body_of(const Seed& file) {
  // The record's length and the magic take the last 8 bytes, so a shorter file has no footer to
  // strip.
  if (file.size() < 8) return {};
  // Widened to 64 bits so that adding 8 cannot wrap: in 32 bits a length of 0xFFFFFFFF would
  // become 7 and pass the next check.
  const std::uint64_t record = load_u32_le(file.data() + file.size() - 8);
  if (record + 8 > file.size()) return {};
  // A 100-byte file with a 20-byte record leaves a body of 72 bytes.
  return {file.begin(), file.end() - static_cast<std::ptrdiff_t>(record + 8)};
}

bool ends_with(std::string_view name, std::string_view suffix) { return name.ends_with(suffix); }

void add_module_seeds(std::map<std::string, std::vector<Seed>>& corpus) {
  const auto built = writer::build_module(indexed_herbs_description());
  if (!built) return;
  corpus["module_file"].push_back(built->image);
  // The search target opens the index embedded in the same image, so one built module serves both.
  corpus["search_index"].push_back(built->image);
  if (!built->index) return;
  for (const auto& file : built->index->files) {
    if (file.name == "meta.json") {
      corpus["meta_json"].push_back(file.bytes);
      // Parsed without exceptions: bad text gives a discarded value, which is not an object and so
      // adds no schema seed.
      const auto meta = nlohmann::json::parse(file.bytes, nullptr, false);
      // The schema target takes the schema alone, so it is cut out of the meta and written as text
      // again.
      if (meta.is_object() && meta.contains("schema")) corpus["schema"].push_back(seed_of(meta["schema"].dump()));
      continue;
    }
    // The footer target needs the whole file, while the targets below start from the body and
    // would take a footer for data.
    corpus["footer"].push_back(file.bytes);
    const Seed body = body_of(file.bytes);
    if (ends_with(file.name, ".fast")) {
      corpus["columns"].push_back(body);
    } else if (ends_with(file.name, ".store")) {
      corpus["doc_store"].push_back(body);
    } else if (!ends_with(file.name, ".del")) {
      // A ".del" file has already given its footer seed and adds no body.
      corpus["composite_file"].push_back(body);
    }
  }
}

void add_termdict_seeds(std::map<std::string, std::vector<Seed>>& corpus) {
  std::vector<orvalin::kit::FstEntry> entries;
  std::vector<orvalin::TermInfo> infos;
  // Postings and positions of consecutive terms follow each other.
  std::uint64_t postings = 0;
  std::uint64_t positions = 0;
  // In ascending byte order, as an FST is built; a new word must go in its sorted place. Shared
  // beginnings (tea, team, tease) and endings give the automaton branches to follow.
  for (const char* word : {"", "a", "k5e", "tea", "team", "tease", "ten", "term", "the", "tube"}) {
    const std::string_view text(word);
    // The size is read before the push, so each word's value is its own position, from 0.
    entries.push_back({{text.begin(), text.end()}, entries.size()});
    // The first term gets postings 0 to 7 and positions 0 to 3, the second 7 to 14 and 3 to 6,
    // with no gap between them.
    infos.push_back({static_cast<std::uint32_t>(infos.size() + 1), {postings, postings + 7}, {positions, positions + 3}});
    postings += 7;
    positions += 3;
  }
  // One seed for each of two format versions, so that the reader's handling of both is reached.
  for (const std::uint64_t version : {1u, 2u}) {
    if (auto fst = orvalin::kit::build_fst(entries, version)) corpus["fst"].push_back(std::move(*fst));
  }
  if (auto store = orvalin::kit::write_term_info_store(infos)) corpus["term_info_store"].push_back(std::move(*store));
}

void add_sstable_seeds(std::map<std::string, std::vector<Seed>>& corpus) {
  orvalin::kit::SSTableInput input;
  for (const char* word : {"", "a", "ab", "abc", "band", "bandana", "cab", "cable", "d"}) {
    const std::string_view text(word);
    input.keys.emplace_back(text.begin(), text.end());
  }
  // Small, so that even these few short keys can spill over into more than one block.
  input.options.block_size = 12;
  for (const auto form : {orvalin::kit::SSTableIndexForm::SingleBlock, orvalin::kit::SSTableIndexForm::V3}) {
    // Four seeds in all: each index form once without values, and once with values and the zstd
    // option on.
    for (const bool with_values : {false, true}) {
      input.options.index = form;
      input.options.zstd_blocks = with_values;
      // The input is reused from pass to pass. Without this, the third pass, which wants no
      // values, would keep the nine of the second.
      input.values.clear();
      if (with_values) {
        // Ranges that touch: key 0 covers 0 to 10, key 1 covers 10 to 20, and key 8 ends at 90.
        for (std::uint64_t i = 0; i < input.keys.size(); ++i) input.values.push_back({i * 10, i * 10 + 10});
      }
      const auto written = orvalin::kit::write_sstable(input);
      if (!written) continue;
      // The head byte from which the target picks its value kind.
      Seed seed = {static_cast<std::uint8_t>(with_values ? 1 : 0)};
      seed.insert(seed.end(), written->bytes.begin(), written->bytes.end());
      corpus["sstable"].push_back(std::move(seed));
    }
  }
}

void add_postings_seeds(std::map<std::string, std::vector<Seed>>& corpus) {
  for (const auto option : {orvalin::RecordOption::Basic, orvalin::RecordOption::WithFreqs}) {
    // 3 documents stay short of a 128-document block; 130 fill one and leave 2 for the tail.
    for (const std::uint32_t count : {3u, 130u}) {
      orvalin::kit::TermPostings term;
      for (std::uint32_t i = 0; i < count; ++i) {
        // Ids must rise within a list: 1, 4, 7 and so on, up to 388 for the 130th document. The
        // frequencies cycle from 1 to 5.
        term.docs.push_back(i * 3 + 1);
        term.term_freqs.push_back(1 + i % 5);
      }
      orvalin::kit::FieldPostingsWriter writer(option);
      const auto info = writer.add_term(term);
      if (!info) continue;
      Seed seed = {static_cast<std::uint8_t>(option)};
      // Low byte first, as the target loads it: a count of 130 becomes 82 00 00 00 in hex.
      for (int k = 0; k < 4; ++k) seed.push_back(static_cast<std::uint8_t>(info->doc_freq >> (8 * k)));
      seed.insert(seed.end(), writer.bytes().begin(), writer.bytes().end());
      corpus["postings"].push_back(std::move(seed));
    }
  }
}

void add_doc_store_seeds(std::map<std::string, std::vector<Seed>>& corpus) {
  orvalin::kit::DocStoreInput input;
  // Plain text is enough, because the target compares the length of the blocks but does not unpack
  // them.
  input.blocks = seed_of("compressed blocks");
  input.layers = {seed_of("layer-one"), seed_of(""), seed_of("layer-three")};
  // Added to the list, since the built module may already have given this target a seed.
  corpus["doc_store"].push_back(orvalin::kit::write_doc_store(input));
}

void add_text_seeds(std::map<std::string, std::vector<Seed>>& corpus) {
  // The lists in this helper are assigned whole, so a seed added earlier under one of these names
  // would be lost. The two configs differ in bullets, separators and line ends.
  corpus["config_md"] = {
      seed_of("# Tolvaran settings\n\n- **web_port**: `8080`\n- api port = 8081\n* api_enabled: yes\n"
              "<!-- a comment -->\nmodule_key: 00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff\n"
              "module_key_context: tolvaran-qem1\nupdate_url: https://example.org/versions.json\n"),
      seed_of("check_app_updates: no\r\nendpoint_note: off\r\nshow_products: true\r\n"),
  };
  // Message content comes in two shapes: a plain string, and a list of typed parts.
  corpus["chat_body"] = {
      seed_of(R"({"model": "tolvaran", "messages": [{"role": "system", "content": "Be brief."},)"
              R"({"role": "user", "content": "What does ginger treat?"}]})"),
      seed_of(R"({"messages": [{"role": "user", "content": [{"type": "text", "text": "ginger"}]}], "stream": true,)"
              R"("response_format": {"type": "json_object"}})"),
  };
  // One manifest with its platform filled in, and one with an empty platform object.
  corpus["update_manifest"] = {
      seed_of(R"({"program": {"version": "1.2.3", "published": "2026-01-02", "notes": "Fixes.",)"
              R"("platforms": {"linux": {"file": "Tolvaran-1.2.3", "size": 1000, "blake3": "00"}}}})"),
      seed_of(R"({"version": "0.1", "platforms": {"windows": {}}})"),
  };
  // The catalogue comes both as an object with a "modules" list and as a bare list.
  corpus["module_catalogue"] = {
      seed_of(R"({"modules": [{"slug": "herbs", "name": "Herbs", "version": "1.3", "built_at": "2026-02-01",)"
              R"("file": "herbs.qem", "size": 100, "blake3": "00"}, {"slug": "new", "version": "1"}]})"),
      seed_of(R"([{"slug": "minerals", "version": "2.0.0"}])"),
  };
  // The second stream carries two requests, so that the service meets a further one on the same
  // connection.
  corpus["http_request"] = {
      stream_to(false, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"),
      stream_to(false, "GET /api/query?q=what+does+ginger+treat HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
              "HEAD /api/modules HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"),
      stream_to(true, "POST /v1/chat/completions HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
              "Transfer-Encoding: chunked\r\n\r\n"
              "2a\r\n{\"messages\":[{\"role\":\"user\",\"content\":\"x\"}]}\r\n0\r\n\r\n"),
      stream_to(false, "POST /api/settings HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: http://127.0.0.1\r\n"
              "Expect: 100-continue\r\nContent-Length: 20\r\n\r\n{\"show_products\":no}"),
  };
}

}  // namespace

// A name enters the map only when a seed is stored under it, so a target whose writers all failed
// is absent, not empty.
std::map<std::string, std::vector<Seed>> make_seed_corpus() {
  std::map<std::string, std::vector<Seed>> corpus;
  add_module_seeds(corpus);
  add_termdict_seeds(corpus);
  add_sstable_seeds(corpus);
  add_postings_seeds(corpus);
  add_doc_store_seeds(corpus);
  add_text_seeds(corpus);
  return corpus;
}

}  // namespace tolvaran::fuzz
