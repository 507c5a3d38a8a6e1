#include "tools/wordnet/wordnet_module.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/text/ascii.h"
#include "src/modules/noun_reading.h"
#include "tools/qem_writer/id_assignment.h"
#include "tools/wordnet/gloss_text.h"
#include "tools/wordnet/indefinite_article.h"
#include "tools/wordnet/lexicographer_files.h"
#include "tools/wordnet/noun_articles.h"
#include "tools/wordnet/sense_uses.h"
#include "tools/wordnet/tautology.h"
#include "tools/wordnet/wordnet_relations.h"

namespace tolvaran::wordnet {
namespace {

constexpr std::string_view kSourceTitle = "WordNet 3.0 lexical database";
constexpr char kKeySeparator = '\x1F';
constexpr std::string_view kSynonymRelation = "EQUIVALENT_TO";
constexpr std::string_view kSynonymStatement = "{Sw} is another word for {ow}.";

std::string capitalised(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

// Adjective satellites live in the adjective file, so both share one key space.
char file_pos(char pos) { return pos == 's' ? 'a' : pos; }

std::uint64_t synset_key(char pos, std::uint32_t offset) {
  return (std::uint64_t{static_cast<unsigned char>(file_pos(pos))} << 32) | offset;
}

std::string_view pos_word(char pos) {
  switch (pos) {
    case 'n': return "noun";
    case 'v': return "verb";
    case 'r': return "adverb";
    default: return "adjective";
  }
}

// Counts move a word off a sense it heads only when they are evidence: the tagged texts are
// small, and a few uses may all come from one passage ("whale" the giant once, the animal never;
// "seal" as sealing wax three times, the stamp once). From 5 uses on and at least twice the uses
// of the headed sense, the real cntlist.rev moves 1,248 words off the sense they head ("effect"
// 101 against 9, "basic" the adjective, "think" the verb); a word that heads none of the senses
// of its first part of speech goes to its most used sense on any count ("ephemeral" the
// adjective, not the mayfly "ephemeron").
constexpr std::uint32_t kLeastUsesToMove = 5;
constexpr std::uint32_t kUsesRatioToMove = 2;

bool counts_move(std::uint32_t most_uses, std::uint32_t headed_uses) {
  return most_uses >= kLeastUsesToMove && most_uses >= std::uint64_t{kUsesRatioToMove} * headed_uses;
}

// A fact's evidence count tells how often the tagged texts use the sense it speaks of, so that
// an answer leads with the facts of the senses people use ("smart" as clever before "smart" as
// ache): the subject's sense by any of its words, and for another word of a sense the less used
// of the two words in that sense; one more than the uses, the dictionary's own entry counting
// once, at most 255.
constexpr std::uint32_t kMostEvidence = 255;

std::uint8_t use_evidence(std::uint32_t uses) {
  return static_cast<std::uint8_t>(std::min(uses, kMostEvidence - 1) + 1);
}

struct Side {
  std::string_view word;
  char pos;
  Article article = Article::kNone;  // for a noun (noun_articles.h)
  bool plural_verb = false;          // a noun plural in form that names several things
};

// The verbs of the statements as a subject plural in form takes them: "Sunglasses are a kind of
// spectacles", "Scissors have a blade as a part".
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kPluralVerbs = {
    {{" is ", " are "}, {" has ", " have "}, {" contains ", " contain "}}};

// "a dog", "an apple", "warfarin", "the brave", "to run", "big".
std::string phrase(Side side) {
  const std::string_view word = side.word;
  if (side.pos == 'v') return fmt::format("to {}", word);
  if (side.pos != 'n') return std::string(word);
  switch (side.article) {
    case Article::kIndefinite:
    case Article::kUntold: return fmt::format("{} {}", indefinite_article(word), word);
    case Article::kDefinite: return fmt::format("the {}", word);
    case Article::kNone:
    case Article::kUntoldMass: break;
  }
  return std::string(word);
}

std::string statement_text(std::string_view pattern, Side subject, Side object) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size();) {
    if (pattern[i] != '{') {
      // A word that ends with its own stop ("Jr.", "etc.") ends the sentence too.
      if (pattern[i] == '.' && i + 1 == pattern.size() && out.ends_with('.')) break;
      out += pattern[i++];
      continue;
    }
    const std::size_t close = pattern.find('}', i);
    const std::string_view slot = pattern.substr(i + 1, close - i - 1);
    i = close + 1;
    if (slot == "S") {
      out += capitalised(phrase(subject));
      for (const auto& [singular, plural] : kPluralVerbs) {
        if (!subject.plural_verb || !pattern.substr(i).starts_with(singular)) continue;
        out += plural;
        i += singular.size();
        break;
      }
    }
    else if (slot == "s") out += phrase(subject);
    else if (slot == "Sw") out += capitalised(std::string(subject.word));
    else if (slot == "sw") out += subject.word;
    else if (slot == "o") out += phrase(object);
    else if (slot == "ow") out += object.word;
    else if (slot == "sp") out += pos_word(subject.pos);
    else if (slot == "op") out += pos_word(object.pos);
  }
  return out;
}

// A definition led by `word`: "Spinach: southwestern Asian plant ...", since a noun's gloss may
// begin as a phrase of any article and number and so stands as written; "To run is to move
// fast."; "Big means above average in size." A gloss that ends with its own stop ("etc.") gets
// no second one.
std::string definition_sentence(std::string_view word, char pos, std::string_view text) {
  const std::string_view stop = text.ends_with('.') || text.ends_with('!') || text.ends_with('?') ? "" : ".";
  switch (pos) {
    case 'n': return fmt::format("{}: {}{}", capitalised(std::string(word)), text, stop);
    case 'v': return fmt::format("To {} is to {}{}", word, text, stop);
    default: return fmt::format("{} means {}{}", capitalised(std::string(word)), text, stop);
  }
}

class DescriptionMaker {
 public:
  DescriptionMaker(const Dictionary& dictionary, std::span<const ArticleRule> article_rules)
      : dictionary_(dictionary), articles_(dictionary, article_rules), uses_(dictionary) {}

  Result<writer::ModuleDescription> make(const ModuleOptions& options) {
    index_synsets();
    choose_primaries();
    choose_common_nouns();
    name_entities();
    add_aliases();
    add_sources();
    if (auto ok = add_facts(); !ok) return std::unexpected(ok.error());
    if (auto ok = add_summaries(); !ok) return std::unexpected(ok.error());
    description_.metadata = nlohmann::json{
        {"module_slug", "wordnet"},
        {"module_name", "WordNet English Dictionary"},
        {"version", "3.0.0"},
        {"description", "English nouns, verbs, adjectives and adverbs from WordNet 3.0: what each word "
                        "means and how words relate (kinds, parts, members, causes, opposites)."},
        {"built_at", options.built_at},
        {"source", "WordNet 3.0, Princeton University"}}.dump();
    description_.header.version_major = 3;
    description_.header.build_time = options.build_time;
    description_.header.display_time = options.build_time;
    for (const RelationInfo& relation : relations()) {
      writer::RelationDescription out{std::string(relation.name), {}};
      for (const std::string_view surface : relation.surfaces) out.surfaces.emplace_back(surface);
      description_.relations.push_back(std::move(out));
    }
    return std::move(description_);
  }

 private:
  void index_synsets() {
    for (std::size_t i = 0; i < dictionary_.synsets.size(); ++i) {
      const Synset& synset = dictionary_.synsets[i];
      by_key_.emplace(synset_key(synset.pos, synset.offset), i);
    }
  }

  std::optional<std::size_t> find(char pos, std::uint32_t offset) const {
    const auto found = by_key_.find(synset_key(pos, offset));
    if (found == by_key_.end()) return std::nullopt;
    return found->second;
  }

  // A lemma's sense by the index's order and its most used one, with that one's uses.
  struct Choice {
    std::optional<std::size_t> by_order;  // the rule without counts
    std::optional<std::size_t> most_used;
    std::uint32_t uses = 0;
  };

  // Among the senses of an index entry that `fits` accepts: the first that `heads` says the lemma
  // heads (else the first), and the one the tagged texts use the lemma for most. None when no
  // sense is accepted.
  template <typename Fits, typename Heads>
  std::optional<Choice> choose_in_entry(const IndexEntry& entry, const std::string& key, Fits fits, Heads heads) const {
    Choice choice;
    std::optional<std::size_t> first;
    for (const std::uint32_t offset : entry.offsets) {
      const auto synset = find(entry.pos, offset);
      if (!synset || !fits(dictionary_.synsets[*synset])) continue;
      if (!first) first = synset;
      if (!choice.by_order && heads(dictionary_.synsets[*synset])) choice.by_order = synset;
      if (const std::uint32_t uses = uses_.count(*synset, key); uses > choice.uses) {
        choice.uses = uses;
        choice.most_used = synset;
      }
    }
    if (!first) return std::nullopt;
    if (!choice.by_order) choice.by_order = first;
    return choice;
  }

  // The synset a lemma names: its first part of speech in the index files' order, and there its
  // first sense among those the lemma heads (is the first word of), else its first sense ("whale"
  // the animal, listed after "giant, hulk, heavyweight, whale"); unless the sense the tagged texts
  // use it for most (sense_uses.h), over every part of speech and whether or not the lemma is that
  // sense's first word, outweighs it (counts_move): "effect" names "consequence, effect, outcome,
  // ..." (101 uses), not the impression that "effect" heads (9). Among the most used, the earlier
  // part of speech (nouns, verbs, adjectives, adverbs) and then the earlier index place win a tie.
  // An irregular form names the same choice within its own part of speech.
  void choose_primaries() {
    std::unordered_map<std::string, Choice> choices;  // lower-cased lemma
    for (const IndexEntry& entry : dictionary_.index) {
      const std::string key = ascii_lowered(entry.lemma);
      index_by_pos_.try_emplace(fmt::format("{}{}", entry.pos, key), &entry);
      const std::optional<Choice> found = choose_in_entry(
          entry, key, [](const Synset&) { return true; },
          [&key](const Synset& synset) { return ascii_lowered(synset.words[0]) == key; });
      if (!found) continue;
      Choice in_pos = *found;
      // A person that the tagged texts never name by the lemma is not what a word that also names
      // common things asks about: "crane" the machine, not the writer Crane; "drake" the duck.
      if (entry.pos == 'n' && names_unused_person(*in_pos.by_order, key)) {
        if (const std::optional<Choice> common = choose_in_entry(
                entry, key, [this, &key](const Synset& synset) { return writes_in_lower_case(synset, key); },
                [&key](const Synset& synset) { return synset.words[0] == key; })) {
          in_pos = *common;
        }
      }
      primary_by_pos_.try_emplace(fmt::format("{}{}", entry.pos, key), chosen(in_pos.by_order, in_pos.most_used, key));
      Choice& overall = choices[key];
      if (!overall.by_order) overall.by_order = in_pos.by_order;
      if (in_pos.uses > overall.uses) overall = {overall.by_order, in_pos.most_used, in_pos.uses};
    }
    for (const auto& [key, choice] : choices) primary_.emplace(key, chosen(choice.by_order, choice.most_used, key));
  }

  // Whether the synset is a person named by `lemma` (lower-cased) written as a name, one the
  // tagged texts never name so ("Crane", the writer).
  bool names_unused_person(std::size_t synset, std::string_view lemma) const {
    const Synset& sense = dictionary_.synsets[synset];
    return sense.lex_file == kNounPerson && !writes_in_lower_case(sense, lemma) && uses_.count(synset, lemma) == 0 &&
           std::ranges::any_of(sense.pointers, [](const Pointer& pointer) { return pointer.symbol == "@i"; });
  }

  // Whether the synset writes `lemma` (lower-cased) as it is: a common noun, not a name ("Crane",
  // the writer).
  bool writes_in_lower_case(const Synset& synset, std::string_view lemma) const {
    return std::ranges::any_of(synset.words, [lemma](const std::string& word) { return word == lemma; });
  }

  // The sense that "a <word>" asks about where the sense the word names is a name: its common
  // noun sense, chosen among those as choose_primaries chooses ("a crane", the machine, where
  // "crane" names the writer).
  void choose_common_nouns() {
    for (const IndexEntry& entry : dictionary_.index) {
      if (entry.pos != 'n') continue;
      const std::string key = ascii_lowered(entry.lemma);
      const auto primary = primary_.find(key);
      if (primary == primary_.end()) continue;
      const Synset& named = dictionary_.synsets[primary->second];
      if (named.pos != 'n' || writes_in_lower_case(named, key)) continue;
      const std::optional<Choice> common = choose_in_entry(
          entry, key, [this, &key](const Synset& synset) { return writes_in_lower_case(synset, key); },
          [&key](const Synset& synset) { return synset.words[0] == key; });
      if (common) common_noun_.try_emplace(key, chosen(common->by_order, common->most_used, key));
    }
  }

  // The sense `lemma` (lower-cased) names by order, or its most used sense when the counts move it
  // there.
  std::size_t chosen(std::optional<std::size_t> by_order, std::optional<std::size_t> most_used,
                     std::string_view lemma) const {
    if (!most_used) return *by_order;
    if (ascii_lowered(dictionary_.synsets[*by_order].words[0]) != lemma) return *most_used;
    return counts_move(uses_.count(*most_used, lemma), uses_.count(*by_order, lemma)) ? *most_used : *by_order;
  }

  // The first word names the synset whose primary sense it is; the other synsets of that word
  // get the first of their qualifiers (sense_qualifiers) that no other sense took, else their
  // number among the word's senses in the index ("call (verb, sense 12)"). No name shows a
  // synset offset: the names label concept-map nodes.
  void name_entities() {
    names_.resize(dictionary_.synsets.size());
    std::unordered_set<std::string> taken;  // lower-cased, as the summary keys use them
    for (std::size_t i = 0; i < dictionary_.synsets.size(); ++i) {
      const std::string& head = dictionary_.synsets[i].words[0];
      const auto primary = primary_.find(ascii_lowered(head));
      if (primary != primary_.end() && primary->second == i && taken.insert(ascii_lowered(head)).second) names_[i] = head;
    }
    for (std::size_t i = 0; i < dictionary_.synsets.size(); ++i) {
      if (!names_[i].empty()) continue;
      const std::string& head = dictionary_.synsets[i].words[0];
      for (const std::string& qualifier : sense_qualifiers(i)) {
        if (ascii_lowered(qualifier) == ascii_lowered(head)) continue;  // "make (make)" tells nothing apart
        std::string name = fmt::format("{} ({})", head, qualifier);
        if (taken.insert(ascii_lowered(name)).second) {
          names_[i] = std::move(name);
          break;
        }
      }
      if (names_[i].empty()) names_[i] = numbered_name(i, taken);
    }
    description_.entities = names_;
    entity_names_.insert(names_.begin(), names_.end());
  }

  // What may tell a sense apart, most telling first: its broader terms ("garlic (flavorer)"),
  // its other words, its part of speech ("whale (verb)"); then its topic domains ("bat
  // (baseball)"), the broader terms of its broader terms, and the content words of its gloss.
  std::vector<std::string> sense_qualifiers(std::size_t i) const {
    const Synset& synset = dictionary_.synsets[i];
    const std::string& head = synset.words[0];
    std::vector<std::string> qualifiers;
    const auto add_targets = [&](const Synset& from, std::initializer_list<std::string_view> symbols) {
      for (const Pointer& pointer : from.pointers) {
        if (std::find(symbols.begin(), symbols.end(), pointer.symbol) == symbols.end()) continue;
        if (const auto target = find(pointer.target_pos, pointer.target_offset)) {
          qualifiers.push_back(dictionary_.synsets[*target].words[0]);
        }
      }
    };
    add_targets(synset, {"@", "@i", "&"});
    for (std::size_t w = 1; w < synset.words.size(); ++w) {
      if (ascii_lowered(synset.words[w]) != ascii_lowered(head)) qualifiers.push_back(synset.words[w]);
    }
    qualifiers.emplace_back(pos_word(synset.pos));
    add_targets(synset, {";c"});
    for (const Pointer& pointer : synset.pointers) {
      if (pointer.symbol != "@" && pointer.symbol != "@i") continue;
      if (const auto broader = find(pointer.target_pos, pointer.target_offset)) {
        add_targets(dictionary_.synsets[*broader], {"@", "@i"});
      }
    }
    for (std::string& word : distinguishing_words(gloss_definition(synset.gloss), head)) {
      qualifiers.push_back(std::move(word));
    }
    return qualifiers;
  }

  // "call (verb, sense 12)": the sense's place among the offsets of its word's index entry.
  // A sense the index does not list for its word is counted among such senses instead.
  std::string numbered_name(std::size_t i, std::unordered_set<std::string>& taken) const {
    const Synset& synset = dictionary_.synsets[i];
    const std::string& head = synset.words[0];
    if (const auto entry = index_by_pos_.find(fmt::format("{}{}", file_pos(synset.pos), ascii_lowered(head)));
        entry != index_by_pos_.end()) {
      const std::vector<std::uint32_t>& offsets = entry->second->offsets;
      const auto place = std::find(offsets.begin(), offsets.end(), synset.offset);
      if (place != offsets.end()) {
        std::string name = fmt::format("{} ({}, sense {})", head, pos_word(synset.pos), place - offsets.begin() + 1);
        if (taken.insert(ascii_lowered(name)).second) return name;
      }
    }
    for (std::size_t count = 1;; ++count) {
      std::string name = fmt::format("{} ({}, other sense {})", head, pos_word(synset.pos), count);
      if (taken.insert(ascii_lowered(name)).second) return name;
    }
  }

  void add_alias(const std::string& surface, std::size_t synset) {
    if (surface.empty() || entity_names_.contains(surface)) return;
    if (!surfaces_.insert(surface).second) return;
    description_.aliases.emplace_back(surface, names_[synset]);
    alias_synsets_.emplace(surface, synset);
  }

  // Every word as written and lower-cased, pointing at that word's primary synset (or at its
  // own synset when the index does not list it); irregular forms point at their lemma's. A word
  // whose primary synset is no noun but that has noun senses keeps its noun reading, the
  // primary among them, as "<word> (noun)": "a bear" asks about the animal, "bear" names the
  // verb; so does a word whose primary synset is a name, with its common noun ("a crane").
  void add_aliases() {
    for (const IndexEntry& entry : dictionary_.index) {
      if (const auto primary = primary_.find(ascii_lowered(entry.lemma)); primary != primary_.end()) {
        add_alias(ascii_lowered(entry.lemma), primary->second);
      }
    }
    for (std::size_t i = 0; i < dictionary_.synsets.size(); ++i) {
      for (const std::string& word : dictionary_.synsets[i].words) {
        const auto primary = primary_.find(ascii_lowered(word));
        const std::size_t target = primary != primary_.end() ? primary->second : i;
        add_alias(word, target);
        add_alias(ascii_lowered(word), target);
      }
    }
    for (const ExceptionEntry& entry : dictionary_.exceptions) {
      for (const std::string& lemma : entry.lemmas) {
        const auto found = primary_by_pos_.find(fmt::format("{}{}", entry.pos, ascii_lowered(lemma)));
        if (found == primary_by_pos_.end()) continue;
        add_alias(ascii_lowered(entry.form), found->second);
        break;
      }
    }
    for (const IndexEntry& entry : dictionary_.index) {
      if (entry.pos != 'n') continue;
      const std::string key = ascii_lowered(entry.lemma);
      const auto primary = primary_.find(key);
      const auto noun = primary_by_pos_.find(fmt::format("n{}", key));
      if (primary == primary_.end() || noun == primary_by_pos_.end()) continue;
      if (dictionary_.synsets[primary->second].pos != 'n') {
        add_alias(key + std::string(kNounReadingSuffix), noun->second);
      } else if (const auto common = common_noun_.find(key); common != common_noun_.end()) {
        add_alias(key + std::string(kNounReadingSuffix), common->second);
      }
    }
  }

  // Every fact comes from the one database, so one source row serves them all. No locator: the
  // program shows only web addresses, and the synset behind a fact is its subject entity.
  void add_sources() { description_.sources.push_back({std::string(kSourceTitle), ""}); }

  Result<void> add_facts() {
    first_fact_.assign(dictionary_.synsets.size(), std::nullopt);
    for (std::size_t i = 0; i < dictionary_.synsets.size(); ++i) {
      const Synset& synset = dictionary_.synsets[i];
      for (std::size_t p = 0; p < synset.pointers.size(); ++p) {
        const Pointer& pointer = synset.pointers[p];
        const auto where = [&] { return fmt::format("{}:{}: pointer {}", synset.file, synset.line, p + 1); };
        const auto rule = pointer_rule(pointer.symbol, synset.pos);
        if (!rule) return fail(fmt::format("{}: unknown pointer symbol {:?}", where(), pointer.symbol));
        const auto target = find(pointer.target_pos, pointer.target_offset);
        if (!target) {
          return fail(fmt::format("{}: no synset {:08} of part of speech {}", where(), pointer.target_offset,
                                  pointer.target_pos));
        }
        const Synset& object = dictionary_.synsets[*target];
        if (pointer.target_word > object.words.size()) {
          return fail(fmt::format("{}: target word {} of a synset with {} words", where(), pointer.target_word,
                                  object.words.size()));
        }
        const std::string& subject_word = synset.words[pointer.source_word == 0 ? 0 : pointer.source_word - 1];
        const std::string& object_word = object.words[pointer.target_word == 0 ? 0 : pointer.target_word - 1];
        // A link between two words of one synset joins an entity to itself.
        if (*target == i || is_tautology(rule->relation, {subject_word, synset.pos}, {object_word, object.pos})) {
          continue;
        }
        // "A garlic has a garlic as a part" says nothing: two senses that read alike are told
        // apart by their entity names ("garlic", "garlic (flavorer)").
        const bool alike = ascii_lowered(subject_word) == ascii_lowered(object_word) && file_pos(synset.pos) == file_pos(object.pos);
        const std::string& subject_text = alike ? names_[i] : subject_word;
        const std::string& object_text = alike ? names_[*target] : object_word;
        writer::FactDescription fact;
        fact.subject = names_[i];
        fact.relation = std::string(rule->relation);
        fact.object = names_[*target];
        fact.source = 0;
        fact.evidence = use_evidence(uses_.total(i));
        const Article subject_article = side_article(rule->subject, i, subject_word);
        const Article object_article = side_article(rule->object, *target, object_word);
        // A noun whose count nothing tells is named as a term where the rule can ("The term
        // \"driftage\" names a kind of deviation"); the subject first, as the sentence is about it.
        // Not an entity name that tells two senses apart ("garlic (flavorer)"), which is no word.
        const auto untold = [](Article article) {
          return article == Article::kUntold || article == Article::kUntoldMass;
        };
        const std::string_view pattern =
            untold(subject_article) && !alike && !rule->named_subject.empty()  ? rule->named_subject
            : untold(object_article) && !alike && !rule->named_object.empty() ? rule->named_object
                                                                              : rule->statement;
        // A name read as a field or a region is one: "Performing arts is a field".
        const bool plural_verb = (subject_article == Article::kNone || subject_article == Article::kDefinite) &&
                                 synset.pos == 'n' && rule->subject != SideReading::kName &&
                                 articles_.takes_plural_verb(i, subject_word);
        fact.statement = statement_text(pattern, {subject_text, synset.pos, subject_article, plural_verb},
                                        {object_text, object.pos, object_article});
        if (!first_fact_[i]) first_fact_[i] = description_.facts.size();
        description_.facts.push_back(std::move(fact));
      }
      add_synonym_facts(i);
    }
    return {};
  }

  // The article of a side of a statement, read as the rule says (SideReading).
  Article side_article(SideReading reading, std::size_t synset, std::string_view word) const {
    const Synset& sense = dictionary_.synsets[synset];
    if (sense.pos != 'n') return Article::kNone;
    switch (reading) {
      case SideReading::kOwn: return articles_.article(synset, word);
      // Stuff is bare, but for one thing of its kind the glosses name after "the" ("The dura mater
      // is a substance in a tentorium", as "the dura mater is a kind of meninx").
      case SideReading::kStuff:
        return articles_.article(synset, word) == Article::kDefinite ? Article::kDefinite : Article::kNone;
      case SideReading::kHolder:
        return sense.lex_file == kNounFood || sense.lex_file == kNounSubstance ? Article::kNone
                                                                                : articles_.article(synset, word);
      case SideReading::kClass: return articles_.class_article(synset, word);
      case SideReading::kName:
        return articles_.article(synset, word) == Article::kDefinite ? Article::kDefinite : Article::kNone;
    }
    return Article::kNone;
  }

  // The other words of a synset are other words for its sense: "Dog is another word for domestic
  // dog." The fact joins the sense to itself, since a word names no sense of its own here.
  void add_synonym_facts(std::size_t i) {
    const Synset& synset = dictionary_.synsets[i];
    std::unordered_set<std::string> seen = {ascii_lowered(synset.words[0])};
    for (std::size_t w = 1; w < synset.words.size(); ++w) {
      if (!seen.insert(ascii_lowered(synset.words[w])).second) continue;
      writer::FactDescription fact;
      fact.subject = names_[i];
      fact.relation = std::string(kSynonymRelation);
      fact.object = names_[i];
      fact.source = 0;
      fact.evidence = use_evidence(std::min(uses_.count(i, synset.words[0]), uses_.count(i, synset.words[w])));
      fact.statement =
          statement_text(kSynonymStatement, {synset.words[0], synset.pos}, {synset.words[w], synset.pos});
      if (!first_fact_[i]) first_fact_[i] = description_.facts.size();
      description_.facts.push_back(std::move(fact));
    }
  }

  // A summary must cite a fact of its entity, so a synset without facts has none. Beside the
  // entity's summary, each other word of the sense that leads to it as a surface and names no
  // entity of its own gets the definition under its own key, led by itself ("Ubiquitous means
  // being present everywhere at once."), so that asking for the word shows the word; unless the
  // definition restates the word, which would define it by itself: then the sense's first word
  // leads ("Canberra: the capital of Australia; ..." under "capital of Australia", "Ramipril: an
  // ACE inhibitor (trade name Altace) ..." under "Altace"). The first summary written under a
  // key stays.
  Result<void> add_summaries() {
    auto ids = writer::assign_ids(description_);
    if (!ids) return std::unexpected(ids.error());
    std::unordered_set<std::string> entity_keys;
    for (const std::string& name : names_) entity_keys.insert(ascii_lowered(name));
    std::set<std::string> keys;
    const auto add = [&](std::string_view word, std::size_t i, std::string_view sentence) {
      std::string key = fmt::format("t{}{}{}is", kKeySeparator, word, kKeySeparator);
      if (!keys.insert(key).second) return;
      const nlohmann::json document = {
          {"s", nlohmann::json::array({nlohmann::json::array({sentence, {ids->fact_ids[*first_fact_[i]]}})})}};
      description_.summaries.push_back(
          {std::move(key), document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)});
    };
    for (std::size_t i = 0; i < dictionary_.synsets.size(); ++i) {
      if (!first_fact_[i]) continue;
      const Synset& synset = dictionary_.synsets[i];
      const std::string text = gloss_definition(synset.gloss);
      if (text.empty()) continue;
      add(ascii_lowered(names_[i]), i, definition_sentence(synset.words[0], synset.pos, text));
      for (std::size_t w = 1; w < synset.words.size(); ++w) {
        const std::string word = ascii_lowered(synset.words[w]);
        const auto alias = alias_synsets_.find(word);
        if (alias == alias_synsets_.end() || alias->second != i || entity_keys.contains(word)) continue;
        const std::string& lead = restates(text, synset.words[w]) ? synset.words[0] : synset.words[w];
        add(word, i, definition_sentence(lead, synset.pos, text));
      }
    }
    return {};
  }

  const Dictionary& dictionary_;
  const NounArticles articles_;
  const SenseUses uses_;
  writer::ModuleDescription description_;
  std::unordered_map<std::uint64_t, std::size_t> by_key_;
  std::unordered_map<std::string, std::size_t> primary_;
  std::unordered_map<std::string, std::size_t> primary_by_pos_;
  std::unordered_map<std::string, std::size_t> common_noun_;  // lemma -> its common noun where it names a name
  std::unordered_map<std::string, const IndexEntry*> index_by_pos_;  // part of speech + lower-cased lemma
  std::vector<std::string> names_;
  std::unordered_set<std::string> entity_names_;
  std::unordered_set<std::string> surfaces_;
  std::unordered_map<std::string, std::size_t> alias_synsets_;  // surface -> the synset it names
  std::vector<std::optional<std::size_t>> first_fact_;
};

}  // namespace

Result<writer::ModuleDescription> make_module_description(const Dictionary& dictionary, const ModuleOptions& options) {
  return DescriptionMaker(dictionary, options.article_rules).make(options);
}

}  // namespace tolvaran::wordnet
