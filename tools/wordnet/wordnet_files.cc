/*
 * Reads the WordNet database files into a Dictionary: synsets, index entries, irregular forms and
 * sense counts. load_dictionary reads a file whole and hands its text to the parser for that kind
 * of file, which goes through it line by line. A line is cut into tokens by LineTokens, whose read
 * position moves forward only, so fields have to be taken in the order in which the format lists
 * them. The first token that does not fit ends the load with an error naming file and line, and no
 * partial dictionary is returned.
 */
#include "tools/wordnet/wordnet_files.h"

#include <array>
#include <charconv>
#include <optional>
#include <system_error>

#include <fmt/format.h>

#include "base/platform/files.h"
#include "base/text/lines.h"

namespace tolvaran::wordnet {
namespace {

// Limits that no real line comes near; a count past them means a damaged line.
constexpr std::uint32_t kMaxWords = 0xFF;       // w_cnt is two hex digits
constexpr std::uint32_t kMaxPointers = 999;     // p_cnt is three decimal digits
constexpr std::uint32_t kMaxFrames = 99;        // f_cnt is two decimal digits
// The index writes this count without a fixed width, so the limit is a bound of its own and not
// the widest value of a field.
constexpr std::uint32_t kMaxIndexSenses = 999;

// The tokens of one line, read front to back with every step bounds-checked.
class LineTokens {
 public:
  // The tokens and the file name are views, so the text and the name have to outlive this object.
  // A run of several spaces separates like one and gives no empty token.
  LineTokens(std::string_view text, std::string_view file, std::size_t line) : file_(file), line_(line) {
    std::size_t pos = 0;
    while (pos < text.size()) {
      while (pos < text.size() && text[pos] == ' ') ++pos;
      const std::size_t start = pos;
      while (pos < text.size() && text[pos] != ' ') ++pos;
      if (pos > start) tokens_.push_back(text.substr(start, pos - start));
    }
  }

  bool at_end() const { return next_ >= tokens_.size(); }
  std::size_t remaining() const { return tokens_.size() - next_; }

  // The position moves only when there is a token to return; `what` names the field in the error
  // message.
  Result<std::string_view> token(std::string_view what) {
    if (at_end()) return error(fmt::format("{} is missing", what));
    return tokens_[next_++];
  }

  // `digits` demands an exact width, and 0 accepts any: with 8, "00001740" gives 1740 but "1740"
  // is an error.
  Result<std::uint32_t> number(std::string_view what, int base, std::size_t digits = 0) {
    auto text = token(what);
    if (!text) return std::unexpected(text.error());
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value, base);
    // from_chars stops quietly at the first character that is no digit, so "12x" would pass as 12
    // without the check that it reached the end. A value too large for 32 bits is reported through
    // ec.
    if (ec != std::errc() || end != text->data() + text->size() || (digits != 0 && text->size() != digits)) {
      return error(fmt::format("{} {:?} is not a valid number", what, *text));
    }
    return value;
  }

  Result<char> pos_letter(std::string_view what) {
    auto text = token(what);
    if (!text) return std::unexpected(text.error());
    if (text->size() != 1 || std::string_view("nvasr").find((*text)[0]) == std::string_view::npos) {
      return error(fmt::format("{} {:?} is not one of n, v, a, s, r", what, *text));
    }
    return (*text)[0];
  }

  // The unexpected value converts to a Result of any type, so each parser can return it directly,
  // whatever it yields on success.
  std::unexpected<Error> error(std::string_view what) const {
    return fail(fmt::format("{}:{}: {}", file_, line_, what));
  }

 private:
  std::vector<std::string_view> tokens_;
  std::size_t next_ = 0;
  std::string_view file_;
  std::size_t line_;
};

// Calls `each(line_text, line_number)` for every non-empty line that is not licence text.
template <class Each>
Result<void> for_each_line(std::string_view text, Each&& each) {
  return for_each_text_line(text, [&](std::string_view line, std::size_t line_number) -> Result<void> {
    // The licence text at the head of the database files is indented by two spaces, which is what
    // tells it from an entry.
    if (line.starts_with("  ") || line.find_first_not_of(' ') == std::string_view::npos) return {};
    return each(line, line_number);
  });
}

// The database joins the words of a lemma with underscores, as a space would end the token:
// "sea_horse" becomes "sea horse". Call this after the line has been split.
std::string spaced(std::string_view word) {
  std::string out(word);
  for (char& c : out) {
    if (c == '_') c = ' ';
  }
  return out;
}

// Adjective lemmas may end in a syntactic marker: "(a)", "(p)" or "(ip)".
std::string_view without_marker(std::string_view word) {
  for (const std::string_view marker : {"(a)", "(p)", "(ip)"}) {
    // The strict comparison leaves a word that consists of a marker alone as it is, so the result
    // is never empty for a word that was not. At most one marker is removed.
    if (word.size() > marker.size() && word.ends_with(marker)) return word.substr(0, word.size() - marker.size());
  }
  return word;
}

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

Result<Synset> parse_data_line(std::string_view line, std::string_view file, std::size_t number, char file_pos) {
  // The first " | " splits the line, so a later bar stays part of the gloss. Only the part before
  // it is cut into tokens; gloss words can thus never be read as fields, and at_end() means the
  // end of the fields.
  const std::size_t bar = line.find(" | ");
  // A line that ends in " |" has an empty gloss and is accepted; the two characters are cut off
  // before the fields are read.
  const bool bare_bar = bar == std::string_view::npos && line.ends_with(" |");
  LineTokens tokens(bar != std::string_view::npos ? line.substr(0, bar)
                                                  : (bare_bar ? line.substr(0, line.size() - 2) : line),
                    file, number);
  if (bar == std::string_view::npos && !bare_bar) return tokens.error("the gloss separator \" | \" is missing");

  Synset synset;
  synset.file = std::string(file);
  synset.line = number;
  if (bar != std::string_view::npos) synset.gloss = std::string(trim(line.substr(bar + 3)));

  auto offset = tokens.number("synset offset", 10, 8);
  if (!offset) return std::unexpected(offset.error());
  synset.offset = *offset;
  auto lex_file = tokens.number("lexicographer file number", 10, 2);
  if (!lex_file) return std::unexpected(lex_file.error());
  synset.lex_file = *lex_file;
  auto type = tokens.pos_letter("synset type");
  if (!type) return std::unexpected(type.error());
  // The adjective file holds both head adjectives ("a") and satellites ("s"); the synset keeps the
  // letter from its line, so a reader of adjectives has to expect both.
  const bool type_fits = *type == file_pos || (file_pos == 'a' && *type == 's');
  if (!type_fits) return tokens.error(fmt::format("synset type {:?} does not belong in this file", *type));
  synset.pos = *type;

  // The word count is hexadecimal, while the pointer count below is decimal: "0a" here means ten
  // words.
  auto word_count = tokens.number("word count", 16, 2);
  if (!word_count) return std::unexpected(word_count.error());
  if (*word_count == 0 || *word_count > kMaxWords) return tokens.error("the word count is out of range");
  // Each word takes two tokens, itself and its lexical id. Checking the whole list first reports a
  // cut-off line as such and not as one missing field.
  if (tokens.remaining() < 2 * std::size_t{*word_count}) return tokens.error("the line ends inside its word list");
  for (std::uint32_t i = 0; i < *word_count; ++i) {
    auto word = tokens.token("word");
    if (!word) return std::unexpected(word.error());
    auto lex_id = tokens.number("lexical id", 16);
    if (!lex_id) return std::unexpected(lex_id.error());
    const std::string_view bare = without_marker(*word);
    if (bare.empty()) return tokens.error("a word is empty");
    // Words and lexical ids are pushed together, so the same index in both vectors belongs to one
    // word.
    synset.words.push_back(spaced(bare));
    synset.lex_ids.push_back(*lex_id);
  }

  auto pointer_count = tokens.number("pointer count", 10, 3);
  if (!pointer_count) return std::unexpected(pointer_count.error());
  if (*pointer_count > kMaxPointers) return tokens.error("the pointer count is out of range");
  // A pointer is four tokens: symbol, target offset, target part of speech, and the source and
  // target word numbers.
  if (tokens.remaining() < 4 * std::size_t{*pointer_count}) return tokens.error("the line ends inside its pointers");
  synset.pointers.reserve(*pointer_count);
  for (std::uint32_t i = 0; i < *pointer_count; ++i) {
    Pointer pointer;
    auto symbol = tokens.token("pointer symbol");
    if (!symbol) return std::unexpected(symbol.error());
    pointer.symbol = std::string(*symbol);
    auto target = tokens.number("pointer target offset", 10, 8);
    if (!target) return std::unexpected(target.error());
    pointer.target_offset = *target;
    auto target_pos = tokens.pos_letter("pointer target part of speech");
    if (!target_pos) return std::unexpected(target_pos.error());
    pointer.target_pos = *target_pos;
    auto words = tokens.number("pointer source/target", 16, 4);
    if (!words) return std::unexpected(words.error());
    // One field of four hex digits packs two word numbers: "0a02" is 0x0a02, giving source word 10
    // and target word 2. They count from 1; 0 stands for the whole synset.
    pointer.source_word = static_cast<std::uint16_t>(*words >> 8);
    pointer.target_word = static_cast<std::uint16_t>(*words & 0xFF);
    // Only the source can be checked here, because it counts the words of this synset; the
    // target's words are on another line, perhaps in another file.
    if (pointer.source_word > synset.words.size()) {
      return tokens.error(fmt::format("pointer {} names source word {} of {}", i + 1, pointer.source_word,
                                      synset.words.size()));
    }
    synset.pointers.push_back(std::move(pointer));
  }

  // Verb synsets list their sentence frames before the gloss: "+ frame word" triples.
  if (file_pos == 'v' && !tokens.at_end()) {
    auto frames = tokens.number("frame count", 10);
    if (!frames) return std::unexpected(frames.error());
    // The frames are the last fields of a line, so exactly three tokens for each must be left, no
    // more. They are checked for form but not stored in the synset.
    if (*frames > kMaxFrames || tokens.remaining() != 3 * std::size_t{*frames}) {
      return tokens.error("the frame list does not match its count");
    }
    for (std::uint32_t i = 0; i < *frames; ++i) {
      auto plus = tokens.token("frame marker");
      if (!plus) return std::unexpected(plus.error());
      if (*plus != "+") return tokens.error(fmt::format("frame marker {:?} is not \"+\"", *plus));
      if (auto frame = tokens.number("frame number", 10); !frame) return std::unexpected(frame.error());
      if (auto word = tokens.number("frame word number", 16); !word) return std::unexpected(word.error());
    }
  }
  // For the other parts of speech this refuses anything after the pointers, so a pointer count
  // that is too low does not pass unnoticed.
  if (!tokens.at_end()) return tokens.error("unexpected text before the gloss");
  return synset;
}

Result<std::string> read_text(const std::filesystem::path& path) {
  // The platform layer's messages already name the path.
  auto bytes = read_whole_file(path);
  if (!bytes) return std::unexpected(bytes.error());
  return std::string(bytes->begin(), bytes->end());
}

struct PosFiles {
  char pos;
  std::string_view suffix;      // data.<suffix>, index.<suffix>
  std::string_view exceptions;  // <exceptions>.exc
};

constexpr std::string_view kCountFile = "cntlist.rev";

// The overload with an error code does not throw; a path that cannot be examined counts as absent.
bool file_exists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

// The order of this table is the order in which entries are appended to the dictionary: nouns,
// verbs, adjectives, adverbs.
constexpr std::array<PosFiles, 4> kPosFiles = {{
    {'n', "noun", "noun"},
    {'v', "verb", "verb"},
    {'a', "adj", "adj"},
    {'r', "adv", "adv"},
}};

}  // namespace

// Appends to `out`, so one vector can collect several files. After an error it still holds the
// synsets of the lines before the bad one.
Result<void> parse_data_file(std::string_view text, std::string_view file, char pos, std::vector<Synset>& out) {
  return for_each_line(text, [&](std::string_view line, std::size_t number) -> Result<void> {
    auto synset = parse_data_line(line, file, number, pos);
    if (!synset) return std::unexpected(synset.error());
    out.push_back(std::move(*synset));
    return {};
  });
}

Result<void> parse_index_file(std::string_view text, std::string_view file, char pos, std::vector<IndexEntry>& out) {
  return for_each_line(text, [&](std::string_view line, std::size_t number) -> Result<void> {
    LineTokens tokens(line, file, number);
    IndexEntry entry;
    auto lemma = tokens.token("lemma");
    if (!lemma) return std::unexpected(lemma.error());
    entry.lemma = spaced(*lemma);
    auto entry_pos = tokens.pos_letter("part of speech");
    if (!entry_pos) return std::unexpected(entry_pos.error());
    // Unlike a data line, an index line must carry exactly the letter of its file: "s" is refused
    // in the adjective index.
    if (*entry_pos != pos) return tokens.error(fmt::format("part of speech {:?} does not belong in this file", *entry_pos));
    entry.pos = *entry_pos;
    auto synset_count = tokens.number("synset count", 10);
    if (!synset_count) return std::unexpected(synset_count.error());
    if (*synset_count == 0 || *synset_count > kMaxIndexSenses) return tokens.error("the synset count is out of range");
    auto pointer_count = tokens.number("pointer count", 10);
    if (!pointer_count) return std::unexpected(pointer_count.error());
    // Having enough tokens for the list is checked here, which is why the loop below can skip the
    // symbols without looking at the results.
    if (*pointer_count > kMaxPointers || tokens.remaining() < *pointer_count) {
      return tokens.error("the pointer symbol list does not match its count");
    }
    for (std::uint32_t i = 0; i < *pointer_count; ++i) (void)tokens.token("pointer symbol");
    if (auto senses = tokens.number("sense count", 10); !senses) return std::unexpected(senses.error());
    if (auto tagged = tokens.number("tagged sense count", 10); !tagged) return std::unexpected(tagged.error());
    // The offsets end the line, so what remains must match the count read earlier. In "rice n 2 1
    // @ 2 1 00000010 00000020" the synset count is 2, one symbol is skipped, the two sense counts
    // are read and dropped, and two offsets remain.
    if (tokens.remaining() != *synset_count) return tokens.error("the synset list does not match its count");
    for (std::uint32_t i = 0; i < *synset_count; ++i) {
      auto offset = tokens.number("synset offset", 10, 8);
      if (!offset) return std::unexpected(offset.error());
      entry.offsets.push_back(*offset);
    }
    out.push_back(std::move(entry));
    return {};
  });
}

Result<void> parse_exception_file(std::string_view text, std::string_view file, char pos,
                                  std::vector<ExceptionEntry>& out) {
  return for_each_line(text, [&](std::string_view line, std::size_t number) -> Result<void> {
    LineTokens tokens(line, file, number);
    ExceptionEntry entry;
    entry.pos = pos;
    auto form = tokens.token("irregular form");
    if (!form) return std::unexpected(form.error());
    entry.form = spaced(*form);
    // A form needs at least one lemma and may have several, as in "mice mouse". The loop below
    // tests at_end() before each read, so its token is always there to dereference.
    if (tokens.at_end()) return tokens.error("the lemma is missing");
    while (!tokens.at_end()) entry.lemmas.push_back(spaced(*tokens.token("lemma")));
    out.push_back(std::move(entry));
    return {};
  });
}

Result<void> parse_count_file(std::string_view text, std::string_view file, std::vector<SenseCount>& out) {
  return for_each_line(text, [&](std::string_view line, std::size_t number) -> Result<void> {
    LineTokens tokens(line, file, number);
    SenseCount entry;
    auto key = tokens.token("sense key");
    if (!key) return std::unexpected(key.error());
    if (key->find('%') == std::string_view::npos) return tokens.error(fmt::format("sense key {:?} has no \"%\"", *key));
    // The key is kept as written, underscores included, unlike the lemmas elsewhere, which get
    // spaces.
    entry.sense_key = std::string(*key);
    if (auto sense = tokens.number("sense number", 10); !sense) return std::unexpected(sense.error());
    auto count = tokens.number("tag count", 10);
    if (!count) return std::unexpected(count.error());
    entry.count = *count;
    if (!tokens.at_end()) return tokens.error("unexpected text after the tag count");
    out.push_back(std::move(entry));
    return {};
  });
}

Result<Dictionary> load_dictionary(const std::filesystem::path& folder) {
  Dictionary dictionary;
  for (const PosFiles& files : kPosFiles) {
    const std::string data_name = fmt::format("data.{}", files.suffix);
    auto data = read_text(folder / data_name);
    if (!data) return std::unexpected(data.error());
    // The label is the full path; it goes into error messages and also into the `file` of each
    // synset.
    const std::string data_label = (folder / data_name).string();
    if (auto ok = parse_data_file(*data, data_label, files.pos, dictionary.synsets); !ok) {
      return std::unexpected(ok.error());
    }
    const std::string index_name = fmt::format("index.{}", files.suffix);
    auto index = read_text(folder / index_name);
    if (!index) return std::unexpected(index.error());
    if (auto ok = parse_index_file(*index, (folder / index_name).string(), files.pos, dictionary.index); !ok) {
      return std::unexpected(ok.error());
    }
    const std::filesystem::path exceptions = folder / fmt::format("{}.exc", files.exceptions);
    // The exception list is optional, while the data and index files are required. This skips the
    // rest of the loop body, so a step that every part of speech needs has to stand above it.
    if (!file_exists(exceptions)) continue;
    auto text = read_text(exceptions);
    if (!text) return std::unexpected(text.error());
    if (auto ok = parse_exception_file(*text, exceptions.string(), files.pos, dictionary.exceptions); !ok) {
      return std::unexpected(ok.error());
    }
  }
  const std::filesystem::path counts = folder / kCountFile;
  // Without the count file the dictionary is still complete, with sense_counts left empty.
  if (!file_exists(counts)) return dictionary;
  auto text = read_text(counts);
  if (!text) return std::unexpected(text.error());
  if (auto ok = parse_count_file(*text, counts.string(), dictionary.sense_counts); !ok) return std::unexpected(ok.error());
  return dictionary;
}

}  // namespace tolvaran::wordnet
