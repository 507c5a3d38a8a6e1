/*
 * Parses the WordNet data files one after another into a single synset list, then moves the
 * glosses out, ending at the first read or parse error so that no partial corpus is returned.
 */
#include "bench/engine/peers/gloss_corpus.h"

#include "base/platform/files.h"
#include "tools/wordnet/wordnet_files.h"

namespace tolvaran::bench {

Result<std::vector<std::string>> load_glosses(const std::filesystem::path& wordnet_folder) {
  struct DataFile {
    const char* name;
    char pos;
  };
  static constexpr DataFile kFiles[] = {{"data.noun", 'n'}, {"data.verb", 'v'}, {"data.adj", 'a'}, {"data.adv", 'r'}};
  std::vector<wordnet::Synset> synsets;
  for (const DataFile& file : kFiles) {
    auto bytes = read_whole_file(wordnet_folder / file.name);
    if (!bytes) return std::unexpected(bytes.error());
    // This is only a view, so bytes has to stay alive through the parse.
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (auto parsed = wordnet::parse_data_file(text, file.name, file.pos, synsets); !parsed) {
      return std::unexpected(parsed.error());
    }
  }
  std::vector<std::string> glosses;
  glosses.reserve(synsets.size());
  for (wordnet::Synset& synset : synsets) glosses.push_back(std::move(synset.gloss));
  return glosses;
}

}  // namespace tolvaran::bench
