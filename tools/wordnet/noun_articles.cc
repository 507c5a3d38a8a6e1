#include "tools/wordnet/noun_articles.h"

#include <algorithm>
#include <array>

#include "base/text/ascii.h"
#include "tools/wordnet/gloss_text.h"
#include "tools/wordnet/lexicographer_files.h"
#include "tools/wordnet/noun_definition.h"
#include "tools/wordnet/word_uses.h"

namespace tolvaran::wordnet {
namespace {

// Whether the glosses' many uses of a word, over all its senses, count it: in one use in
// kCountedShare, or at least twice as often as they use it bare ("a center" 98 of 419 uses, 1 bare).
bool counted_by_many_uses(const NounUses& uses) {
  return uses.all >= kTellingUses && uses.counted >= 2 &&
         (std::uint64_t{uses.counted} * kCountedShare >= uses.all || uses.counted >= std::uint64_t{uses.bare} * 2);
}

// A word used at least kTellingUses times in the glosses and never counted, or (a one-word noun
// that is no adjective) counted in fewer than one use in kRareCountShare, is a mass noun
// ("information" 474 uses, none counted; "cotton" 3 of 144); below kWeakUses uses a food is read
// as its broader term is.
constexpr std::uint32_t kRareCountShare = 20;
constexpr std::uint32_t kWeakUses = 5;
// Kin of several words read as "the" when two in three of those that tell take it.
constexpr std::uint32_t kKinTheShare = 2;
constexpr std::uint32_t kKinTheWhole = 3;
// Instances of a class whose names the glosses use, enough to tell how its other names are read.
constexpr std::uint32_t kTellingInstances = 3;
// Names of a class take "the" when more than three in five of its used names do: a class of
// names half with "the" and half without (archipelagos: "the Malay Archipelago", "Melanesia")
// tells nothing of the next one ("Svalbard").
constexpr std::uint32_t kClassShareTaking = 3;
constexpr std::uint32_t kClassShareWhole = 5;
constexpr int kDeepestBroaderTerm = 20;


}  // namespace

NounArticles::NounArticles(const Dictionary& dictionary, std::span<const ArticleRule> rules)
    : dictionary_(dictionary),
      rules_(rules),
      plurals_(dictionary),
      uses_(dictionary),
      names_(dictionary),
      mass_files_(dictionary, uses_, [](const Synset& synset) { return starts_counted(definition_words(synset)); }),
      mass_kinds_(dictionary, uses_),
      drugs_(dictionary) {
  for (std::size_t i = 0; i < dictionary.synsets.size(); ++i) {
    const Synset& synset = dictionary.synsets[i];
    if (synset.pos != 'n') continue;
    nouns_.emplace(synset.offset, i);
    files_.emplace(synset.offset, synset.lex_file);
    for (const std::string& word : synset.words) {
      if (word.starts_with("genus ")) genus_words_.insert(ascii_lowered(word));
      if (is_capitalised(word)) capitalised_nouns_.insert(word);
      // "family Diomedeidae" beside "Diomedeidae": a rank before a name of the same sense; "the
      // Alps" beside "Alps" is the name with its article.
      const std::size_t space = word.find(' ');
      if (space == std::string::npos || is_capitalised(word) || !is_capitalised(word.substr(space + 1)) ||
          word.starts_with(kOwnArticle)) {
        continue;
      }
      const std::string_view name = std::string_view(word).substr(space + 1);
      if (std::find(synset.words.begin(), synset.words.end(), name) != synset.words.end()) {
        ranked_names_.insert(ascii_lowered(name));
        ranks_.insert(word.substr(0, space));
      }
    }
  }
  for (const IndexEntry& entry : dictionary.index) {
    if (entry.pos == 'n' && entry.offsets.size() > 1) {
      first_senses_.emplace(ascii_lowered(entry.lemma), entry.offsets[0]);
      senses_.emplace(ascii_lowered(entry.lemma), entry.offsets);
    }
    if (entry.pos == 'n' && entry.offsets.size() == 1) {
      if (const auto file = files_.find(entry.offsets[0]); file != files_.end()) {
        only_senses_.emplace(ascii_lowered(entry.lemma), file->second);
      }
    }
    if (entry.pos == 'a') adjectives_.insert(ascii_lowered(entry.lemma));
    if (entry.pos == 'v') verbs_.insert(ascii_lowered(entry.lemma));
    if (entry.pos == 'r') adverbs_.insert(ascii_lowered(entry.lemma));
  }
  for (const Synset& synset : dictionary.synsets) {
    // A people ("an Esselen", "a Mohawk"): a kind of person, not one person ("West").
    if (synset.pos != 'n' || synset.lex_file != kNounPerson || has_pointer(synset, "@i")) continue;
    for (const std::string& word : synset.words) {
      if (is_capitalised(word)) peoples_.insert(word);
    }
  }
  // How many particular things (instances) each name names: "Alabama" the state and the river.
  std::unordered_map<std::string, std::uint32_t> named_instances;
  for (const Synset& synset : dictionary.synsets) {
    if (synset.pos != 'n' || !has_pointer(synset, "@i")) continue;
    for (const std::string& word : synset.words) ++named_instances[ascii_lowered(word)];
  }
  // The singular names of a class's instances that the glosses use tell how a name of that class
  // that they never use is read: rivers, seas and deserts take "the", cities and people none.
  for (const Synset& synset : dictionary.synsets) {
    if (synset.pos != 'n') continue;
    std::uint32_t told = 0;
    std::uint32_t definite = 0;
    for (const Pointer& pointer : synset.pointers) {
      if (pointer.symbol != "~i" || pointer.target_pos != 'n') continue;
      const auto instance = nouns_.find(pointer.target_offset);
      if (instance == nouns_.end()) continue;
      const std::string& name = dictionary.synsets[instance->second].words[0];
      // A plural name takes "the" by its form ("the Bahamas"), which tells nothing of the others;
      // the uses of a name of several particular things may be another's ("Alabama" the state,
      // not the river).
      if (!is_capitalised(name) || uses_.is_plural_form(ascii_lowered(last_word(name))) ||
          named_instances[ascii_lowered(name)] > 1) {
        continue;
      }
      const bool person = dictionary.synsets[instance->second].lex_file == kNounPerson;
      // A name's own uses only: the longer names it heads tell of it, not of its class ("the
      // Hebrides" of "the Inner Hebrides", but "Svalbard").
      if (const std::optional<bool> the = names_.takes_the(name, person, false)) {
        ++told;
        if (*the) ++definite;
      }
    }
    if (told >= kTellingInstances) {
      instances_take_the_.emplace(synset.offset,
                                  std::uint64_t{definite} * kClassShareWhole > std::uint64_t{told} * kClassShareTaking);
    }
  }
}

bool NounArticles::defined_as_one_of_its_kind(const Synset& sense, const std::vector<std::string>& definition) const {
  if (!starts_counted(definition)) return false;
  // The head of the counted phrase: its last word before one that ends it ("degree" of "a master's
  // degree in"), within the definition's first words.
  std::string head;
  for (std::size_t i = 1; i < definition.size() && !ends_noun_phrase(definition[i]); ++i) head = definition[i];
  const std::vector<std::size_t> broader = broader_nouns(sense);
  return std::any_of(broader.begin(), broader.end(), [&](std::size_t term) {
    return ascii_lowered(last_word(dictionary_.synsets[term].words[0])) == head;
  });
}

bool NounArticles::foreign_phrase(std::string_view word) const {
  if (word.find(' ') == std::string_view::npos) return false;
  const std::string first = ascii_lowered(first_word(word));
  // An English inflection ("letters of administration", "baked goods") is no foreign word, though
  // the database may not hold its lemma.
  const bool inflected = first.ends_with('s') || first.ends_with("ed") || first.ends_with(kGerundEnding);
  return std::ranges::all_of(first, is_ascii_letter) && !inflected && !is_word(first) && uses_.of(first).all == 0 &&
         uses_.of(ascii_lowered(last_word(word))).all == 0;
}

bool NounArticles::is_word(std::string_view lower) const {
  const std::string word(lower);
  return uses_.is_noun(word) || adjectives_.contains(word) || verbs_.contains(word) || adverbs_.contains(word);
}

bool NounArticles::is_gerund(std::string_view lower) const {
  if (!lower.ends_with(kGerundEnding)) return false;
  const std::string_view stem = lower.substr(0, lower.size() - kGerundEnding.size());
  // Of a verb that ends the word: "writing" of "write", "running" of "run", "bullfighting" of
  // "fight", "matchmaking" of "make"; a stem of fewer letters is no evidence ("ring", "aming").
  for (std::size_t start = 0; start + kShortestVerbStem <= stem.size(); ++start) {
    const std::string end(stem.substr(start));
    if (verbs_.contains(end) || verbs_.contains(end + "e")) return true;
    if (end.ends_with('y') && verbs_.contains(end.substr(0, end.size() - 1) + "ie")) return true;  // "untying"
    const std::size_t n = end.size();
    if (n > kShortestVerbStem && end[n - 1] == end[n - 2] && verbs_.contains(end.substr(0, n - 1))) return true;
  }
  return false;
}

std::optional<bool> NounArticles::class_takes_the(const Synset& sense) const {
  for (const Pointer& pointer : sense.pointers) {
    if (pointer.symbol != "@i" || pointer.target_pos != 'n') continue;
    if (const auto found = instances_take_the_.find(pointer.target_offset); found != instances_take_the_.end())
      return found->second;
  }
  return std::nullopt;
}

bool NounArticles::is_scientific_name(std::string_view word) const {
  if (word.starts_with("genus ")) return true;
  if (!is_capitalised(word)) {
    // "division Eubacteria": a rank before a capitalised word is a scientific name, whether or
    // not the name stands alone in its sense; not before a noun of its own ("a family Bible").
    const std::size_t space = word.find(' ');
    if (space == std::string_view::npos) return false;
    const std::string_view name = word.substr(space + 1);
    return ranked_names_.contains(ascii_lowered(name)) ||
           (ranks_.contains(std::string(word.substr(0, space))) && is_capitalised(name) &&
            name.find(' ') == std::string_view::npos && !capitalised_nouns_.contains(std::string(name)));
  }
  return ranked_names_.contains(ascii_lowered(word)) || genus_words_.contains("genus " + ascii_lowered(first_word(word)));
}

Article NounArticles::article(std::size_t synset, std::string_view word) const {
  if (synset >= dictionary_.synsets.size() || word.empty()) return Article::kNone;
  const Synset& sense = dictionary_.synsets[synset];
  const Article read = reading(sense, synset, word);
  // An instance is one particular thing, never one of many: a person's name that reads counted
  // is a name where it ends in one ("du Maurier", "bin Laden", "deVries"), anything else is named
  // as a term where the statement allows ("the Siegfried line" or "Pandora's box"). Not a sense
  // that is also a class of kinds or instances.
  if (has_pointer(sense, "@i") && !has_pointer(sense, "~") && !has_pointer(sense, "~i") &&
      (read == Article::kIndefinite || read == Article::kUntold)) {
    const bool ends_in_a_name = std::ranges::any_of(last_word(word), is_ascii_upper);
    return sense.lex_file == kNounPerson && ends_in_a_name ? Article::kNone : Article::kUntoldMass;
  }
  return read;
}

bool NounArticles::reads_as_name(const Synset& sense, std::size_t synset, std::string_view word,
                                 const std::vector<std::string>& definition) const {
  if (!is_capitalised(word)) return false;
  const bool kind_of_person = sense.lex_file == kNounPerson && has_pointer(sense, "@") && !has_pointer(sense, "@i") &&
                              !one_of_a_numbered_group(definition) && !defined_by_kin(sense, definition);
  const bool kind_of_thing = (sense.lex_file == kNounArtifact || sense.lex_file == kNounFood) &&
                             word.find(' ') == std::string_view::npos && !has_pointer(sense, "@i") &&
                             starts_counted(definition) && kind_of_counted_term(sense) && !mass_kinds_.mass(synset);
  return !kind_of_person && !kind_of_thing;
}

Article NounArticles::reading(const Synset& sense, std::size_t synset, std::string_view word) const {
  NounCase noun{sense, synset, word, definition_words(sense)};
  noun.name = reads_as_name(sense, synset, word, noun.definition);
  for (const ArticleRule& rule : rules_) {
    if (const std::optional<Article> article = rule.decide(*this, noun)) return *article;
  }
  return Article::kIndefinite;
}

bool NounArticles::bare_by_few_uses(const Synset& sense, std::string_view word) const {
  if (word.find(' ') == std::string_view::npos || sense.lex_file == kNounSubstance || sense.lex_file == kNounFood ||
      sense.lex_file == kNounPlant || !file_reads(sense, true)) {
    return false;
  }
  const NounUses own = uses_.own(word);
  const NounUses head = uses_.of(word);
  return own.counted == 0 && own.bare > 0 && own.all < kWeakUses && head.counted >= 2;
}

bool NounArticles::file_reads(const Synset& sense, bool counted) const {
  const bool defined_counted = starts_counted(definition_words(sense));
  return counted ? mass_files_.counted(sense.lex_file, defined_counted) : mass_files_.mass(sense.lex_file, defined_counted);
}

bool NounArticles::misread_by_another_sense(const Synset& sense, std::string_view word, bool counted) const {
  // A substance reads as mass whatever its file's nouns do: "spar" the mineral.
  if (is_capitalised(word) || !(file_reads(sense, !counted) || (counted && sense.lex_file == kNounSubstance))) {
    return false;
  }
  const auto senses = senses_.find(ascii_lowered(word));
  if (senses == senses_.end()) return false;
  return std::any_of(senses->second.begin(), senses->second.end(), [&](std::uint32_t offset) {
    const auto other = nouns_.find(offset);
    if (other == nouns_.end() || offset == sense.offset) return false;
    const Synset& synset = dictionary_.synsets[other->second];
    if (synset.lex_file == sense.lex_file) return false;
    // A substance's counted uses may be those of any sense not of mass nouns: "a bone" the body part.
    if (counted && sense.lex_file == kNounSubstance && synset.lex_file != kNounFood) return !file_reads(synset, false);
    return file_reads(synset, counted);
  });
}

bool NounArticles::names_stuff(std::string_view word) const {
  const std::string lower = ascii_lowered(word);
  const auto first = first_senses_.find(lower);
  if (first != first_senses_.end()) {
    const auto file = files_.find(first->second);
    return file != files_.end() && file->second == kNounSubstance;
  }
  const auto only = only_senses_.find(lower);
  return only != only_senses_.end() && only->second == kNounSubstance;
}

bool NounArticles::kin_take_the(const Synset& sense) const {
  std::uint32_t telling = 0;
  std::uint32_t taking = 0;
  for (const std::size_t broader : broader_nouns(sense)) {
    for (const Pointer& down : dictionary_.synsets[broader].pointers) {
      if ((down.symbol != "~" && down.symbol != "~i") || down.target_pos != 'n' || down.target_offset == sense.offset) continue;
      const auto kin = nouns_.find(down.target_offset);
      if (kin == nouns_.end()) continue;
      const std::string& word = dictionary_.synsets[kin->second].words[0];
      if (word.find(' ') == std::string::npos || is_capitalised(word)) continue;
      const NounUses own = uses_.own(word);
      if (own.all < kTellingPhraseUses) continue;
      ++telling;
      if (own.counted == 0 && own.definite * 2 > own.all) ++taking;
    }
  }
  return taking >= kTellingPhraseUses && std::uint64_t{taking} * kKinTheWhole >= std::uint64_t{telling} * kKinTheShare;
}

bool NounArticles::untold(std::size_t synset, std::string_view word, const std::vector<std::string>& definition) const {
  const Synset& sense = dictionary_.synsets[synset];
  const std::uint32_t file = sense.lex_file;
  // A food is stuff as often as it is counted ("couscous", "a spicy dish"; "a knish"), whatever
  // its definition says: one that the glosses never use is named, unless the kinds of its broader
  // term that they use are clearly counted ("a medlar", as "a nectarine"), its own examples count
  // it or it is "X of Y", counted as X ("a cut of pork").
  if (file == kNounFood && !is_capitalised(word) && !drugs_.contains(synset) && uses_.own(word).all == 0 &&
      !mass_kinds_.counted(synset) && word.find(" of ") == std::string_view::npos &&
      !uses_.counted_in(gloss_examples(sense.gloss), word)) {
    return true;
  }
  if (is_capitalised(word) || file == kNounPerson || file == kNounAnimal || file == kNounPlant ||
      file == kNounSubstance || file == kNounFood || drugs_.contains(synset)) {
    return false;
  }
  // A definition that counts the noun ("a game in which ...") tells only in a file whose nouns so
  // defined are clearly counted: of the acts so defined, one in four is a mass noun.
  const bool defined_counted = starts_counted(definition);
  if (defined_counted && !mass_files_.split(file, true) && !mass_files_.mass(file, true)) return false;
  if (uses_.counted_in(gloss_examples(sense.gloss), word)) return false;
  // Uses that count the word often tell it is counted, whichever sense of the file they are of,
  // and so do those of the head of a noun of several words: "a gluteal vein".
  const NounUses head = uses_.of(word);
  const bool head_counted = head.counted > 0 && std::uint64_t{head.counted} * kCountedShare >= head.all;
  // A few uses of a word whose first noun sense is of another file are that sense's ("a court of
  // law"): they tell nothing of this one. Many that count it tell of the word in every sense: "a
  // headache" the ache, whose first sense is the worry; "a male body" as "a body".
  const auto first = first_senses_.find(ascii_lowered(word));
  const auto first_file = first == first_senses_.end() ? files_.end() : files_.find(first->second);
  // The head tells nothing of a state, a quality or an idea of several words never used itself,
  // as often bare as its head is counted ("septicemic plague", "culture shock"); it does of "X of
  // Y", counted as X ("a margin of safety").
  const bool head_tells = (file != kNounState && file != kNounAttribute && file != kNounCognition) ||
                          word.find(' ') == std::string_view::npos || word.find(" of ") != std::string_view::npos ||
                          uses_.own(word).all > 0;
  if (first_file == files_.end() || first->second == sense.offset || first_file->second == file) {
    if (used_as(synset, word) || (head_counted && head_tells)) return false;
  }
  if (counted_by_many_uses(head) && head_tells) return false;
  // A noun ending in a noun of several words that the glosses count often reads as that one: "a
  // streptococcal sore throat" as "a sore throat", though "the throat" is seldom counted.
  for (std::size_t space = word.find(' '); space != std::string_view::npos; space = word.find(' ', space + 1)) {
    const std::string_view tail = word.substr(space + 1);
    if (tail.find(' ') == std::string_view::npos) break;
    const NounUses uses = uses_.own(tail);
    if (uses.counted > 0 && std::uint64_t{uses.counted} * kCountedShare >= uses.all) return false;
  }
  // A file of mass nouns tells of a noun it never uses (countable()), not of one whose uses show
  // nothing or are another sense's: that one is named too.
  return mass_files_.split(file, defined_counted) || mass_files_.mass(file, defined_counted);
}

bool NounArticles::used_as(std::size_t synset, std::string_view word) const {
  const NounUses own = uses_.own(word);
  const std::uint32_t all = own.all;
  if (all == 0) return false;
  if (all >= kTellingUses) return true;
  // Uses that neither count the word nor use it bare ("the lifeblood of India") show nothing.
  if (own.counted == 0 && own.bare == 0) return false;
  const auto first = first_senses_.find(ascii_lowered(word));
  return first == first_senses_.end() || first->second == dictionary_.synsets[synset].offset;
}

bool NounArticles::takes_plural_verb(std::size_t synset, std::string_view word) const {
  if (synset >= dictionary_.synsets.size()) return false;
  const Synset& sense = dictionary_.synsets[synset];
  // A rate is one measure: "Miles per hour is".
  if (word.find(" per ") != std::string_view::npos) return false;
  // A word the database labels as used in the plural: "Bermuda shorts are", "Assets are"; but an
  // act defined as one is one ("Sweepstakes is", "a lottery ...").
  if (plurals_.labelled(synset, word) && uses_.own(word).counted == 0) {
    return sense.lex_file != kNounAct || !starts_counted(definition_words(sense));
  }
  // A capitalised word is a name ("Waters", the singer), whatever its form, but for one plural in
  // form and defined as several things: "two wars (1912-1913) that were fought ..." (the Balkan
  // Wars), "mountains in western South Dakota" (the Black Hills), or named by a plural ("the
  // Leeward Islands"); not "a city" (Grand Rapids). The glosses' own verb after it tells first:
  // "the Cotswolds were", though "a range of hills".
  if (is_capitalised(word)) {
    if (!is_capitalised(last_word(word)) || !word.ends_with('s')) return false;
    if (const std::optional<bool> plural = names_.takes_plural_verb(word)) return *plural;
    // A group named by one plural of a noun: "The Shakers are" (a Shaker), "The Hebrews are".
    if (group_of_one_plural(sense, word) && !word.ends_with("us")) return true;
    // A place or group named by several words that end in a plural, where its definition or its
    // broader term's speaks of several such things: "The Canary Islands are" ("a group of
    // mountainous islands"), "The Altai Mountains are" (a range, "a series of hills or mountains").
    if ((sense.lex_file == kNounLocation || sense.lex_file == kNounObject || sense.lex_file == kNounGroup) &&
        word.find(' ') != std::string_view::npos && word.find(" of ") == std::string_view::npos &&
        uses_.is_plural_form(ascii_lowered(last_word(word))) && defined_as_several(sense, last_word(word))) {
      return true;
    }
    const std::vector<std::string> definition = definition_words(sense);
    if (!starts_counted(definition) && headed_by_a_plural(sense, word)) return true;
    // A plural of one word named by a plural of several too: "the Rockies", "the Rocky Mountains";
    // not a singular ending in "s" ("the Caucasus", "the Caucasus Mountains").
    if (word.find(' ') == std::string_view::npos && !word.ends_with("us") && !word.ends_with("ss") &&
        std::any_of(sense.words.begin(), sense.words.end(),
                    [&](const std::string& other) { return other.ends_with('s') && headed_by_a_plural(sense, other); })) {
      return true;
    }
    return uses_.is_plural_form(ascii_lowered(last_word(word))) && !definition.empty() &&
           (is_number(definition[0]) ||
            (!starts_counted(definition) && uses_.is_plural_form(definition_head(sense))));
  }
  if (!plurals_.contains(word)) return false;
  // A phrase of another language is the name of one thing: "Fieri facias is a kind of writ".
  if (foreign_phrase(word)) return false;
  return plural_form_names_several(sense.lex_file) && !ascii_lowered(word).ends_with("ics");
}

bool NounArticles::defined_as_several(const Synset& sense, std::string_view plural) const {
  if (gathers(sense.gloss, plural)) return true;
  const std::vector<std::size_t> broader = broader_nouns(sense, true);
  return std::any_of(broader.begin(), broader.end(),
                     [&](std::size_t term) { return gathers(dictionary_.synsets[term].gloss, plural); });
}

bool NounArticles::plural_in_form(std::size_t synset, std::string_view word) const {
  return plurals_.contains(word) || (plurals_.labelled(synset, word) && uses_.own(word).counted == 0);
}

bool NounArticles::headed_by_a_plural(const Synset& sense, std::string_view name) const {
  if (name.find(' ') == std::string_view::npos || sense.lex_file == kNounCommunication ||
      !uses_.is_plural_form(ascii_lowered(last_word(name))) ||
      uses_.own(ascii_lowered(last_word(name))).all < kTellingPhraseUses) {
    return false;
  }
  for (std::size_t at = 0; at != std::string_view::npos;) {
    if (!is_capitalised(name.substr(at))) return false;
    const std::size_t space = name.find(' ', at);
    at = space == std::string_view::npos ? space : space + 1;
  }
  return true;
}

Article NounArticles::class_article(std::size_t synset, std::string_view word) const {
  Article usual = article(synset, word);
  if (usual == Article::kUntoldMass) usual = Article::kNone;
  if (usual != Article::kNone || is_capitalised(word) || seldom_counted(word, uses_.of(word))) return usual;
  return Article::kIndefinite;
}

bool NounArticles::seldom_counted(std::string_view word, const NounUses& uses) const {
  const bool one_word = word.find(' ') == std::string_view::npos;
  const bool rarely_counted = one_word && !adjectives_.contains(ascii_lowered(word)) &&
                              std::uint64_t{uses.counted} * kRareCountShare < uses.all;
  return uses.all >= kTellingUses && (uses.counted == 0 || rarely_counted);
}

bool NounArticles::head_used_bare(std::string_view word, const NounUses& head) const {
  return word.find(' ') != std::string_view::npos && word.find(" of ") == std::string_view::npos &&
         uses_.own(word).all == 0 && head.bare > 0 && std::uint64_t{head.bare} * kRareCountShare >= head.all;
}

bool NounArticles::defined_as_uncounted(const Synset& sense) const {
  const std::string head = definition_head(sense);
  if (head.empty()) return false;
  if (uses_.is_plural_form(head)) return true;
  if (!uses_.is_noun(head)) return false;
  const NounUses uses = uses_.of(head);
  return seldom_counted(head, uses) || (uses.counted == 0 && has_uncounted_ending(head));
}

// A noun sense is countable when its own examples count it ("they had a fierce wrestle"), but
// for a figure of a quality (see below).
// Otherwise it is a mass noun when
//  - the glosses use its word often and (almost) never count it (kTellingUses, kRareCountShare),
//  - the glosses use it (a noun of several words: all its words together) bare after a
//    preposition, never count it, and use it after "the" no more often,
//  - its definition names things taken together ("weapons considered collectively"),
//  - its definition names an activity, a field or a condition (kUncountedHeads), or its one word
//    ends as such nouns do and is never counted (kUncountedEndings),
//  - it names stuff (noun.substance, noun.food, a particular drug) and its definition's head is
//    plural or a mass noun, or the glosses count it seldom (kCountedShare), a food used too little
//    to tell being read as its broader term, or, a substance of several words never used, its
//    head is used bare (head_used_bare: "Glauber's salt"),
//  - it names a time, is of several words never used and its head is used bare ("breakfast
//    time", as "in time"),
//  - it names a quality, feeling, process, state, phenomenon or thought and its definition's
//    head is plural or a mass noun ("light", "electromagnetic radiation", though "a light" counts
//    the lamp; "craft", "shrewdness as demonstrated by ..."), or (noun.attribute, noun.feeling, noun.process, noun.state) unless its definition is
//    counted ("a mild viral infection", for "a cold") and the glosses count the word, or count
//    it often,
//  - it names an act or a message too little used to tell, defined by a plural
//    ("demagoguery", "impassioned appeals").
//  - it is of several words its uses never count, and its last word names its broader term, a
//    mass noun by its definition (reads_as_uncounted_broader_term: "naval weaponry", as
//    "weaponry", "weapons considered collectively"),
//  - it is never used, and the used kinds of its broader term are clearly mass nouns (MassKinds:
//    "georgette", a fabric), or the used nouns of its lexicographer file are (MassNounFiles:
//    "bhakti" of noun.act).
// Persons and animals are always counted.
bool NounArticles::countable(std::size_t synset, std::string_view word, int depth) const {
  const Synset& sense = dictionary_.synsets[synset];
  if (sense.lex_file == kNounPerson) return true;
  // An example that counts a quality the definition names uncounted and the glosses use often and
  // never count is a figure ("the water was a glassy smoothness"): the quality stays uncounted.
  const bool figure = names_uncounted(definition_words(sense)) && seldom_counted(word, uses_.of(word));
  if (uses_.counted_in(gloss_examples(sense.gloss), word) && !figure) return true;
  if (sense.lex_file != kNounAnimal && example_opens_bare(gloss_examples(sense.gloss), word)) return false;
  if (sense.lex_file == kNounAnimal) {
    // Animals are counted, but for those the glosses use often, bare after a preposition and
    // never count: "cattle", "poultry", "plankton" ("herds of cattle"). Not an adjective
    // ("placental", "thoroughbred"), whose uses are the adjective's, nor a name of several words,
    // whose uses are mostly another phrase's ("with small white flowers").
    // Nor the stuff of an animal named after a kind defined by a plural: "swan's down", as "down",
    // "soft fine feathers".
    const NounUses own = uses_.own(word);
    return !(word.find(' ') == std::string_view::npos && own.all >= kTellingUses && own.counted == 0 &&
             own.bare > 0 && !adjectives_.contains(ascii_lowered(word))) &&
           !kind_of_animal_stuff(sense, word);
  }
  // A noun of several words that the glosses count as a whole: "in a magnetic field". Not stuff,
  // whose counted uses count its kinds ("a vegetable oil such as palm oil").
  const bool stuff = sense.lex_file == kNounSubstance || sense.lex_file == kNounFood || drugs_.contains(synset);
  if (const NounUses own = uses_.own(word); word.find(' ') != std::string_view::npos && !stuff && own.counted > 0 &&
                                            std::uint64_t{own.counted} * kCountedShare >= own.all) {
    return true;
  }
  const NounUses uses = uses_.of(word);
  if (seldom_counted(word, uses)) return false;
  // Used bare after a preposition and never counted: "after menopause", "in duodecimal notation";
  // not a plant, whose name stands bare for its leaves or wood ("tea made from verbena").
  if (const NounUses own = uses_.own(word); own.bare > 0 && own.counted == 0 && own.bare >= own.definite &&
                                            sense.lex_file != kNounPlant && !is_capitalised(word)) {
    return false;
  }
  const std::vector<std::string> definition = definition_words(sense);
  if (names_uncounted(definition)) return false;
  // Things taken together: "weapons considered collectively", "appliances collectively".
  // Not a group, whose members taken together are often "the" ones ("the automobile industry",
  // "the young").
  if (!starts_counted(definition) && sense.lex_file != kNounGroup && defined_collectively(sense)) return false;
  const std::string lower = ascii_lowered(word);
  // Of a name of several words, its head: "passive resistance", "table rapping", and "angle" of
  // "angle of incidence".
  const std::string head = ascii_lowered(head_word(word));
  if (uses.counted == 0 && has_uncounted_ending(head) && (!head.ends_with(kGerundEnding) || is_gerund(head))) {
    return false;
  }
  if (drugs_.contains(synset)) return false;
  if (sense.lex_file == kNounSubstance || sense.lex_file == kNounFood) {
    if (!starts_counted(definition) && defined_as_uncounted(sense)) return false;
    const bool often_counted = std::uint64_t{uses.counted} * kCountedShare >= uses.all;
    // A definition that opens "a highly poisonous gas" counts the kind of stuff, not the word: a
    // substance the glosses never use is stuff ("hydrogen cyanide"), a food one item ("a quandong").
    const bool defined_as_one = uses.all == 0 && starts_counted(definition) && sense.lex_file == kNounFood;
    // A substance named by two substances ("hydrogen sulfide", "calcium bicarbonate") is counted by
    // its own uses only: its head's count its kinds ("a sulfide").
    const bool counted_by_head = sense.lex_file == kNounSubstance && word.find(' ') != std::string_view::npos &&
                                 uses_.own(word).counted == 0 && names_stuff(first_word(word)) &&
                                 names_stuff(last_word(word));
    if (often_counted && (uses.counted >= 2 || defined_as_one) && !counted_by_head &&
        !(sense.lex_file == kNounSubstance && head_used_bare(word, uses))) {
      return true;
    }
    // A substance too little used to tell is stuff ("apatite", "calcium hypochlorite"); a food
    // is read as its broader term ("a quandong", an edible fruit).
    if (sense.lex_file == kNounSubstance || uses.all >= kWeakUses || depth >= kDeepestBroaderTerm) return false;
    const std::vector<std::size_t> broader = broader_nouns(sense, true);
    return !broader.empty() && countable(broader.front(), dictionary_.synsets[broader.front()].words[0], depth + 1);
  }
  const bool quality = sense.lex_file == kNounAttribute || sense.lex_file == kNounFeeling ||
                       sense.lex_file == kNounProcess || sense.lex_file == kNounState;
  const bool defined_by_head = quality || sense.lex_file == kNounPhenomenon || sense.lex_file == kNounCognition;
  if (defined_by_head && !starts_counted(definition) && defined_as_uncounted(sense)) {
    return false;
  }
  if (quality) {
    return (starts_counted(definition) && uses.counted >= 1) ||
           (uses.all >= kTellingUses && uses.counted >= 2 && std::uint64_t{uses.counted} * kCountedShare >= uses.all);
  }
  const bool told_thing = sense.lex_file == kNounAct || sense.lex_file == kNounCommunication;
  if (told_thing && uses.all < kTellingUses && !starts_counted(definition)) {
    const std::string head = definition_head(sense);
    if (!head.empty() && uses_.is_plural_form(head)) return false;
  }
  if (sense.lex_file == kNounTime && head_used_bare(word, uses)) return false;
  // Never used (or not as this sense, used_as), a kind of a broader term whose used kinds are
  // clearly mass nouns: "georgette", a fabric, as "silk" and "linen".
  if (!used_as(synset, word) && !is_capitalised(word) && mass_kinds_.mass(synset)) return false;
  // Never used, of a file whose nouns are clearly mass nouns: "bhakti", "thermogravimetry"; of
  // several words, not where its head is often counted ("a plantar reflex").
  const bool head_counted = uses.counted > 0 && std::uint64_t{uses.counted} * kCountedShare >= uses.all;
  if (uses_.own(word).all == 0 && !is_capitalised(word) && !head_counted &&
      mass_files_.mass(sense.lex_file, starts_counted(definition))) {
    return false;
  }
  return !reads_as_uncounted_broader_term(sense, word, depth);
}

bool NounArticles::layer_of_the_earth(const Synset& sense, int depth) const {
  if ((sense.lex_file != kNounLocation && sense.lex_file != kNounObject) || depth >= kDeepestBroaderTerm) return false;
  const std::vector<std::string> definition = definition_words(sense);
  if (definition.empty() || definition[0] != "the") return false;
  if (of_the_earth(gloss_definition(sense.gloss))) return true;
  return std::any_of(sense.pointers.begin(), sense.pointers.end(), [&](const Pointer& pointer) {
    if (pointer.symbol != "#p" || pointer.target_pos != 'n') return false;
    const auto whole = nouns_.find(pointer.target_offset);
    return whole != nouns_.end() && layer_of_the_earth(dictionary_.synsets[whole->second], depth + 1);
  });
}

bool NounArticles::group_of_one_plural(const Synset& sense, std::string_view word) const {
  const std::string lower = ascii_lowered(word);
  return sense.lex_file == kNounGroup && lower.find(' ') == std::string::npos && lower.ends_with('s') &&
         !lower.ends_with("ss") && uses_.is_noun(std::string_view(lower).substr(0, lower.size() - 1));
}

std::vector<std::size_t> NounArticles::broader_nouns(const Synset& sense, bool with_classes) const {
  std::vector<std::size_t> broader;
  for (const Pointer& pointer : sense.pointers) {
    if ((pointer.symbol != "@" && !(with_classes && pointer.symbol == "@i")) || pointer.target_pos != 'n') continue;
    if (const auto found = nouns_.find(pointer.target_offset); found != nouns_.end()) broader.push_back(found->second);
  }
  return broader;
}

bool NounArticles::kind_of_counted_term(const Synset& sense) const {
  const std::vector<std::size_t> broader = broader_nouns(sense);
  return !broader.empty() && countable(broader.front(), dictionary_.synsets[broader.front()].words[0], 1);
}

bool NounArticles::kind_of_animal_stuff(const Synset& sense, std::string_view word) const {
  if (word.find(' ') == std::string_view::npos || uses_.own(word).counted > 0) return false;
  // A part of an animal ("down of the swan", part of a swan), not a kind of animal.
  if (!has_pointer(sense, "#p")) return false;
  const std::string last = ascii_lowered(last_word(word));
  for (const std::size_t broader : broader_nouns(sense)) {
    const Synset& term = dictionary_.synsets[broader];
    if (ascii_lowered(term.words[0]) != last) continue;
    const std::string head = definition_head(term);
    return !starts_counted(definition_words(term)) && !head.empty() && uses_.is_plural_form(head);
  }
  return false;
}

bool NounArticles::reads_as_uncounted_broader_term(const Synset& sense, std::string_view word, int depth) const {
  if (word.find(' ') == std::string_view::npos || uses_.own(word).counted > 0 || depth >= kDeepestBroaderTerm) {
    return false;
  }
  // The head of "X of Y" is X's last word: "line of thought" is no kind of thought.
  const std::string last = ascii_lowered(head_word(word));
  for (const std::size_t broader : broader_nouns(sense)) {
    const Synset& term = dictionary_.synsets[broader];
    for (const std::string& broader_word : term.words) {
      if (ascii_lowered(broader_word) != last) continue;
      const std::vector<std::string> definition = definition_words(term);
      return !starts_counted(definition) &&
             (names_uncounted(definition) || defined_as_uncounted(term) || defined_collectively(term)) &&
             !countable(broader, broader_word, depth + 1);
    }
  }
  return false;
}

}  // namespace tolvaran::wordnet
