#pragma once
// The fixed word lists of question profiling. The aspect words live in aspect_words.h and the
// stopwords in the tokenizer; the short cue lists of the intent rules live with those rules.
#include <array>
#include <string_view>

namespace tolvaran {

// Question words and the conjunctions and prepositions that join a question's parts ("garlic
// supplements while on warfarin"), beyond the stopwords: never a subject or a topic.
inline constexpr auto kJoiningWords = std::to_array<std::string_view>(
    {"when", "where", "why", "whom", "whose", "whether", "while", "whilst", "during", "before", "after", "without",
     "within", "through", "because", "although", "though", "unless", "until", "till", "ever"});

// The copulas that open a question about what a thing is or holds: "is a whale a fish", "are
// bats mammals", "what is in spinach".
inline constexpr auto kCopulas = std::to_array<std::string_view>({"is", "are"});

// Words that ask whether something is all right to do: "is it ok to take x", "is ginger okay in
// pregnancy".
inline constexpr auto kAllRightWords =
    std::to_array<std::string_view>({"ok", "okay", "alright", "fine", "suitable", "wise", "advisable"});

// Forms of the verbs of taking something in, which frame questions about what is taken: "can I
// take x with y", "is it ok to drink x", "can x be used with y".
inline constexpr auto kTakingVerbForms = std::to_array<std::string_view>(
    {"take", "takes", "taking", "taken", "drink", "drinking", "drunk", "eat", "eating", "eaten", "use", "using",
     "used"});

template <std::size_t A, std::size_t B>
constexpr std::array<std::string_view, A + B> join_word_lists(const std::array<std::string_view, A>& a,
                                                              const std::array<std::string_view, B>& b) {
  std::array<std::string_view, A + B> joined{};
  for (std::size_t i = 0; i < A; ++i) joined[i] = a[i];
  for (std::size_t i = 0; i < B; ++i) joined[A + i] = b[i];
  return joined;
}

// Words after which a word stands as a verb: "can i cook", "how to cook".
inline constexpr auto kVerbPlaceWords = std::to_array<std::string_view>({"i", "you", "we", "to", "gonna", "wanna"});

// The particles of phrasal verbs: "my toes cramp up", "calm me down", "cant drop off".
inline constexpr auto kVerbParticles = std::to_array<std::string_view>({"up", "down", "off", "out"});

// The words that part the names of a subject range: "ginger or turmeric", "cold vs flu".
inline constexpr auto kSeparators = std::to_array<std::string_view>({"or", "vs", "and", "versus"});

// Adverbs that say how a doing goes, after its verb: "goes well with", "pairs nicely with".
inline constexpr auto kMannerAdverbs = std::to_array<std::string_view>({"well", "nicely"});

// Words that carry little of what a question is about, the joining words among them; "woke"
// says when a trouble was found ("woke up with a sore throat"); "please", "recommend" and
// "suggest" only ask; "might" and "must", as "should" and "could", only say how sure or bound
// something is ("my cramps might be from my diet"); "supplement" asks for a remedy; the adverbs of
// manner say how something goes; "related" after a word tells it as a cause ("diet related").
// "take", "naturally", "when",
// "where" and "why" appear twice.
inline constexpr auto kFillerWords = join_word_lists(join_word_lists(kJoiningWords, kMannerAdverbs),
                                                     std::to_array<std::string_view>({
    "help",       "helps",       "helping",   "helpful",   "good",      "bad",        "best",     "better",
    "great",      "food",        "foods",     "herb",      "herbs",     "nutrient",   "nutrients", "body",
    "people",     "person",      "thing",     "things",    "way",       "ways",       "work",     "works",
    "get",        "make",        "take",      "taking",    "eat",       "eating",     "used",     "using",
    "really",     "actually",    "much",      "many",      "most",      "more",       "common",   "commonly",
    "often",      "natural",     "naturally", "remedy",    "remedies",  "treatment",  "treatments", "kind",
    "kinds",      "type",        "types",     "also",      "should",    "would",      "could",    "need",
    "needs",      "side",        "when",      "where",     "why",       "with",       "into",     "they",
    "them",       "their",       "difference", "differences", "different", "between", "versus",   "compare",
    "compared",   "same",        "safe",      "take",      "daily",     "day",        "rich",     "richest",
    "high",       "highest",     "recommended", "dosage",  "dose",      "amount",     "naturally",
    "taken",      "fix",         "fixes",     "cure",      "cures",     "gets",       "got",      "getting",
    "one",        "ones",        "idea",      "ideas",     "suggestion", "suggestions", "option",  "options",
    "advice",     "tip",         "tips",      "herbal",    "woke",      "please",     "thanks",   "recommend",
    "recommendation", "recommendations", "suggest", "might", "must", "supplement", "supplements", "related"}));
static_assert(kFillerWords.size() == 119 + kJoiningWords.size() + kMannerAdverbs.size());

// "what is hummus made of", "made from": the links after "made" that ask what a thing holds.
inline constexpr auto kMadeLinks = std::to_array<std::string_view>({"of", "from"});
// "the ingredients of hummus": nouns that ask what a thing holds.
inline constexpr auto kIngredientWords = std::to_array<std::string_view>({"ingredient", "ingredients"});

// Words of dictionary questions ("what does x mean", "define x", "the meaning of x"): they ask
// about another word and are set aside like filler.
inline constexpr auto kDictionaryWords = std::to_array<std::string_view>(
    {"mean", "means", "meaning", "meanings", "define", "definition", "definitions"});

// Words that ask how two things relate when "between" follows them ("the relationship between
// x and y"); set aside like filler there.
inline constexpr auto kRelationshipWords = std::to_array<std::string_view>(
    {"relationship", "relationships", "relation", "relations", "related", "connection", "connections", "link"});
inline constexpr std::string_view kBetween = "between";

// Verbs that lead into a subject ("reduce", "treats"...); trimmed from the front of a subject.
inline constexpr auto kActionVerbs = std::to_array<std::string_view>({
    "reduce",   "reduces",  "reducing",  "lower",     "lowers",    "lowering",   "raise",    "raises",
    "raising",  "increase", "increases", "increasing", "decrease", "decreases",  "decreasing", "prevent",
    "prevents", "preventing", "treat",   "treats",    "treating",  "cure",       "cures",    "curing",
    "cause",    "causes",   "causing",   "improve",   "improves",  "improving",  "relieve",  "relieves",
    "relieving", "boost",   "boosts",    "boosting",  "fight",     "fights",     "fighting", "heal",
    "heals",    "healing",  "support",   "supports",  "supporting", "affect",    "affects",  "promote",
    "promotes", "trigger",  "triggers",  "stop",      "stops",     "ease",       "eases",    "contain",
    "contains"});
static_assert(kActionVerbs.size() == 57);

// Words before a subject that ask what helps it ("what is good for headaches").
inline constexpr auto kHelpWords = std::to_array<std::string_view>({
    "help",  "helps",  "good",    "best",     "remedy",  "remedies", "treatment", "treatments", "treat",
    "treats", "cure",  "cures",   "relieve",  "relieves", "ease",    "eases",     "stop",       "stops",
    "prevent", "prevents", "fight", "fights", "heal",    "heals",    "reduce",    "reduces",    "lower",
    "lowers", "improve", "improves", "support", "supports", "boost",  "boosts",    "for",        "against",
    "settle", "settles", "soothe", "soothes", "calm",  "calms"});
static_assert(kHelpWords.size() == 42);

// Accepted in place of "side" in the aspect phrase of a risk question.
inline constexpr auto kRiskAspectWords = std::to_array<std::string_view>({
    "side",      "adverse",   "toxic",    "toxicity",  "risk",      "risks",        "danger",      "dangerous",
    "harm",      "harmful",   "harms",    "poison",    "poisoning", "poisonous",    "overdose",    "caution",
    "avoid",     "avoided",   "contraindicated", "unsafe", "warning", "damage",     "damages",     "hazard",
    "hazardous", "fatal",     "death",    "excessive", "excess",    "interact",     "interacts",   "interaction",
    "interactions", "allergic", "allergy", "nausea",   "vomiting",     "safe",        "safely",      "safety"});
static_assert(kRiskAspectWords.size() == 40);


}  // namespace tolvaran
