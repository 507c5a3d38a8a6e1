#pragma once
// The article a noun takes as the subject or object of a sentence, by the dictionary's own
// evidence rather than by lists of words. The first rule of an ordered table that answers tells
// it (article_rules.h, the rules in files by family); the rule for instances applies last. In
// short:
//  - none for a name: a scientific name ("Phyllostomus hastatus", "genus Monstera", "Diomedeidae"
//    beside "family Diomedeidae", and so "division Eubacteria") or a proper
//    name whose first and last words are capitalised ("Canberra", "Line of Control"), except a
//    kind of person ("a Canadian") and a name the glosses use after "the" ("the Federal Reserve
//    System", "the Beaufort scale": NameUses), or, never used, one whose class's names take it
//    ("the Zambezi", as "the Nile", a river) or one "X of Y" whose head is a common noun ("the
//    Star of David"); untold (kUntoldMass) for any other such name ending in a common noun, of no
//    place or person ("the Highway Code" or "Teapot Dome"); a capitalised word before a common
//    noun keeps the article ("an African crocodile", "a May apple");
//  - never "a" or "an" for an instance, one particular thing: none for a person's name that ends
//    in a name ("du Maurier"), else untold (kUntoldMass: "Pandora's box");
//  - none for a noun plural in form that names one thing ("peanuts", "crocodile tears") and for
//    a share named by its number of parts ("one-fifth", "fifty percent");
//  - "the" for an adjective whose noun sense is defined as people ("the brave": "people who are
//    brave");
//  - "the" for a noun that the glosses use mostly after "the" and never count, unless its
//    definition counts it or it names stuff ("the sun", "the cervix"; "a uterus", "earth"), and
//    on a few uses for one they use only after "the" ("the ionosphere"), but for one at hand;
//  - none for a mass noun (countable()), "a" or "an" for any other noun; untold (kUntold) for a
//    common noun that nothing tells of (untold()), which a sentence names as a term where it
//    can ("The term "driftage" names a kind of deviation") and otherwise counts, among them a
//    food never used ("couscous") and a state, quality or idea of several words never used
//    whatever its head's uses ("septicemic plague"), and for a noun whose uses tell nothing sure
//    (kUntold, or kUntoldMass where they read it bare): uses that may be another sense's
//    (misread_by_another_sense), that use it bare more often than they count it, or a few bare
//    uses of a noun of several words (bare_by_few_uses).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <span>
#include <vector>

#include "tools/wordnet/article_rules.h"
#include "tools/wordnet/mass_kinds.h"
#include "tools/wordnet/mass_noun_files.h"
#include "tools/wordnet/name_uses.h"
#include "tools/wordnet/particular_drugs.h"
#include "tools/wordnet/plural_nouns.h"
#include "tools/wordnet/word_uses.h"
#include "tools/wordnet/wordnet_files.h"

namespace tolvaran::wordnet {

class NounArticles {
 public:
  // `rules` in the order they are asked (article_rules.h); the table outlives the object.
  explicit NounArticles(const Dictionary& dictionary, std::span<const ArticleRule> rules = article_rules());

  // The article of `word`, a word of noun sense dictionary.synsets[synset]; kNone for a synset
  // out of range.
  Article article(std::size_t synset, std::string_view word) const;

  // The article of `word` as the class that a word is classed as: one item of the class, so
  // counted ("classed as a colloquialism", "an archaism") unless it is a name or the glosses use
  // it often and never count it ("classed as slang").
  Article class_article(std::size_t synset, std::string_view word) const;

  // Whether `word`, plural in form, names several things, and so takes a plural verb
  // ("Sunglasses are a kind of spectacles", "Scissors have a blade as a part", "Credentials are");
  // a game, a disease, a substance, a measure or a field plural in form is one thing ("Darts is a
  // kind of board game", "Measles is", "Physics is"), unless the database labels the sense as
  // used in the plural; so is a name ("Waters is") but for one plural in form defined as several
  // things ("The Balkan Wars are", "two wars ..."), and a phrase of another language ("Fieri
  // facias is").
  bool takes_plural_verb(std::size_t synset, std::string_view word) const;

  // The evidence that the article rules weigh.
  const WordUses& uses() const { return uses_; }
  const NameUses& names() const { return names_; }
  const MassKinds& mass_kinds() const { return mass_kinds_; }
  const ParticularDrugs& drugs() const { return drugs_; }
  bool is_adjective(std::string_view lower) const { return adjectives_.contains(std::string(lower)); }
  // A capitalised name of a people ("Mohawk"), as written.
  bool is_people(std::string_view name) const { return peoples_.contains(std::string(name)); }
  // A noun word written capitalised somewhere in the database ("Bible"), as written.
  bool is_capitalised_noun(std::string_view word) const { return capitalised_nouns_.contains(std::string(word)); }
  // Whether `word` of `synset` is plural in form: by its singular, or by the database's label
  // where its own uses never count it ("bifocals", but "a headquarters").
  bool plural_in_form(std::size_t synset, std::string_view word) const;
  // Whether the sense's definition, or a broader term's, speaks of several things that `plural`,
  // the last word of its name, names: the Canary Islands, "a group of mountainous islands"; the
  // Aleutian Islands, an archipelago, "a group of many islands".
  bool defined_as_several(const Synset& sense, std::string_view plural) const;
  bool countable(std::size_t synset, std::string_view word, int depth) const;
  bool is_scientific_name(std::string_view word) const;
  // Whether a definition opens by counting the sense as one of its broader term's kind: "a
  // master's degree in arts and sciences" of "Master of Arts", a master's degree.
  bool defined_as_one_of_its_kind(const Synset& sense, const std::vector<std::string>& definition) const;
  // Whether a noun of several words is a phrase of another language: its first word no word of the
  // database nor an English inflection, and neither it nor its last word used in the glosses
  // ("fieri facias", "scire facias"; not "episcleral veins", nor "hooded ladies' tresses").
  bool foreign_phrase(std::string_view word) const;
  // Whether a lower-cased word of one word is a lemma of the database, of any part of speech.
  bool is_word(std::string_view lower) const;
  // Whether a lower-cased word ending in "-ing" is a form of a verb of the database.
  bool is_gerund(std::string_view lower) const;
  // Whether the names of the instances of the sense's class take "the"; none where too few of
  // them are used (instances_take_the_).
  std::optional<bool> class_takes_the(const Synset& sense) const;
  // Whether the glosses use `word` often and (almost) never count it.
  bool seldom_counted(std::string_view word, const NounUses& uses) const;
  // Whether the head of a definition that does not count its noun is plural ("dried coriander
  // seeds") or a mass noun ("electromagnetic radiation"): the sense is then stuff, whatever
  // the word's other senses make of it.
  bool defined_as_uncounted(const Synset& sense) const;
  // Whether `word`, of several words and never used itself (nor "X of Y", whose uses are not its
  // last word's), has a head that the glosses use bare after a preposition in at least one use in
  // kRareCountShare ("rich in salt", "in time"): the noun is then stuff or a stretch of time as
  // its head is there, the head's counted uses counting its kinds ("a salt", "a time").
  bool head_used_bare(std::string_view word, const NounUses& head) const;
  // Whether nothing tells how a common noun read as counted is counted: the glosses never use it
  // as this sense (used_as), nor count it often, or their uses are those of its word's first
  // sense, of another file; its examples do not count it, and the used nouns of its file, defined
  // as it is (counted: "a game in which", or not), are not clearly counted ones (split, or mass).
  // Persons, animals, plants and stuff are read by their kind.
  bool untold(std::size_t synset, std::string_view word, const std::vector<std::string>& definition) const;
  // Whether the glosses use `word` and their uses tell of this sense: not where they are fewer
  // than kTellingUses and neither count it nor use it bare ("the lifeblood of India"), or the
  // word's first noun sense is another ("troll" the lure's, not the angling's).
  bool used_as(std::size_t synset, std::string_view word) const;
  // Whether the kin of several words of a sense (the other kinds of its broader terms) that the
  // glosses use take "the": at least two, and two in three of those that tell.
  bool kin_take_the(const Synset& sense) const;
  // Whether the glosses' uses of `word`, which are its senses' together, may be another sense's:
  // they read this sense counted (or not) against its file's nouns, or count a substance, and
  // another sense of the word is of a file whose nouns read as they do ("resistance" the group
  // action, of noun.act, counted as the device is; "rubbing" the copy, of noun.artifact, used bare
  // as the act is; "pencil" the graphite).
  bool misread_by_another_sense(const Synset& sense, std::string_view word, bool counted) const;
  // Whether a noun of several words is read bare by a few bare uses of its own only, though its
  // head is counted and its file's nouns are clearly counted ("from control tower", "blue moon").
  bool bare_by_few_uses(const Synset& sense, std::string_view word) const;
  // Whether a file's nouns, defined counted or not as `sense` is, are clearly mass (or counted).
  bool file_reads(const Synset& sense, bool counted) const;
  // Whether a place or object is a layer or region of the one earth, defined as such: "the outer
  // layer of the Earth" (the crust), or "the lower layer of the crust", a part of one (the
  // asthenosphere). A name of several words so defined names what the earth has many of ("a body
  // of water", "the part of the earth's surface covered with water"): the caller asks of one word.
  bool layer_of_the_earth(const Synset& sense, int depth) const;
  // Whether a name of the sense is of capitalised words headed by a plural the glosses use ("the
  // Leeward Islands", "islands"): not one joined by a lower-case word ("the House of Lords",
  // "Catherine de Medicis"), nor one ending in a name ("Las Vegas"), nor a title ("I Kings").
  bool headed_by_a_plural(const Synset& sense, std::string_view name) const;
  // The synsets of a sense's broader terms ("@" pointers to nouns of the dictionary, and "@i" to
  // the classes of an instance when `with_classes`), in pointer order.
  std::vector<std::size_t> broader_nouns(const Synset& sense, bool with_classes = false) const;
  // Whether the sense is a group named by one plural of a noun: "Shakers" (a Shaker).
  bool group_of_one_plural(const Synset& sense, std::string_view word) const;
  // Whether the sense's (first) broader term is a counted noun.
  bool kind_of_counted_term(const Synset& sense) const;
  // Whether a noun of several words that its uses never count ends in a word of its broader term,
  // which is a mass noun by its definition: "naval weaponry", "weaponry for warships", as
  // "weaponry", "weapons considered collectively".
  bool reads_as_uncounted_broader_term(const Synset& sense, std::string_view word, int depth) const;
  // Whether an animal's noun of several words, never counted, is a part of an animal that ends in
  // the word of its broader term, defined by a plural: "swan's down", part of a swan and a kind of
  // "down", "soft fine feathers".
  bool kind_of_animal_stuff(const Synset& sense, std::string_view word) const;
  // Whether a word's first noun sense (or only one) is of noun.substance: "hydrogen", "sulfide".
  bool names_stuff(std::string_view word) const;
  // Whether a capitalised word reads as a name: not a kind of person ("a Canadian"), nor a trade
  // name for a kind of counted thing, of artifacts or foods and defined as one ("a Loafer", "a
  // low leather step-in shoe"), unless the used kinds of its broader term are stuff ("Viyella").
  bool reads_as_name(const Synset& sense, std::size_t synset, std::string_view word,
                     const std::vector<std::string>& definition) const;

 private:
  // The article that the rules tell, before the rule for instances.
  Article reading(const Synset& sense, std::size_t synset, std::string_view word) const;

  const Dictionary& dictionary_;
  const std::span<const ArticleRule> rules_;
  const PluralNouns plurals_;
  const WordUses uses_;
  const NameUses names_;
  const MassNounFiles mass_files_;
  const MassKinds mass_kinds_;
  const ParticularDrugs drugs_;
  std::unordered_map<std::uint32_t, std::size_t> nouns_;  // offset -> synset, for broader terms
  std::unordered_set<std::string> genus_words_;           // "genus monstera", lower-cased
  std::unordered_set<std::string> ranked_names_;          // "diomedeidae" of "family Diomedeidae"
  std::unordered_set<std::string> ranks_;                 // "family" of "family Diomedeidae"
  std::unordered_set<std::string> capitalised_nouns_;     // noun words as written: "Bible", "Canberra"
  std::unordered_set<std::string> adjectives_;            // adjective lemmas, lower-cased
  std::unordered_set<std::string> verbs_;                 // verb lemmas, lower-cased
  std::unordered_set<std::string> adverbs_;               // adverb lemmas, lower-cased
  std::unordered_set<std::string> peoples_;               // capitalised names of persons and groups
  std::unordered_map<std::string, std::uint32_t> first_senses_;  // lower-cased noun lemma -> its first sense
  std::unordered_map<std::uint32_t, std::uint32_t> files_;        // noun offset -> its lexicographer file
  std::unordered_map<std::string, std::uint32_t> only_senses_;   // lower-cased lemma of one noun sense -> its file
  std::unordered_map<std::string, std::vector<std::uint32_t>> senses_;  // lower-cased noun lemma of several senses -> their offsets
  // Per class (the offset of a noun with instances), whether the names of its instances that the
  // glosses use take "the" ("the Nile", "the Danube": a river) or not ("Lhasa": a city), where
  // enough of them are used to tell.
  std::unordered_map<std::uint32_t, bool> instances_take_the_;
};

}  // namespace tolvaran::wordnet
