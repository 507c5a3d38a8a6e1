#include "src/answer/compose/related_questions.h"

#include <algorithm>
#include <array>
#include <string_view>

#include <fmt/format.h>

#include "base/text/ascii.h"
#include "base/text/unicode.h"
#include "src/answer/question/derived_forms.h"
#include "src/answer/question/question_word_lists.h"
#include "src/answer/words/word_list_tests.h"
#include "src/answer/words/word_set.h"
#include "src/answer/scoring/name_words.h"
#include "src/modules/tokenizer.h"
#include "src/search/stemming.h"

namespace tolvaran {
namespace {

constexpr std::string_view kRelationshipQuestion = "What is the relationship between {} and {}?";
constexpr std::string_view kClosingQuestion = "What else is known about {}?";

// A question per family of relation names. One placeholder takes the branch's entity; two
// take the entity, then the link's object. Names outside every family, and the empty name, get
// kRelationshipQuestion.
struct RelationQuestion {
  std::array<std::string_view, 6> names;  // unused places stay empty
  std::string_view question;
};

constexpr auto kRelationQuestions = std::to_array<RelationQuestion>({
    {{"IS_A", "IS_TYPE_OF", "IS_KIND_OF"}, "What kind of thing is {}?"},
    {{"NEEDS", "REQUIRES"}, "What does {} require?"},
    {{"HELPS", "IMPROVES", "BENEFITS"}, "How does {} help?"},
    {{"TREATS", "HELPS_TREAT", "TREATS_CONDITION", "IS_USED_TO_TREAT"}, "What does {} treat?"},
    {{"CAUSES", "CAUSES_CONDITION"}, "What does {} cause?"},
    {{"LOWERS", "REDUCES", "DECREASES"}, "What does {} reduce?"},
    {{"RAISES", "INCREASES"}, "What does {} increase?"},
    {{"PREVENTS", "HELPS_PREVENT", "PREVENTS_CONDITION"}, "What does {} help prevent?"},
    {{"CONTAINS", "CONTAINED_IN"}, "What is in {}?"},
    {{"FOUND_IN", "IS_FOUND_IN"}, "Where is {} found?"},
    {{"SYMPTOM_OF", "IS_SYMPTOM_OF"}, "What is {} a symptom of?"},
    {{"LINKED_TO", "ASSOCIATED_WITH", "CORRELATES_WITH"}, "What is {} associated with?"},
    {{"AFFECTS", "HAS_EFFECT_ON"}, "How does {} affect {}?"},
    {{"NO_EFFECT", "FAILS_TO_CAUSE", "FAILS_TO_TREAT", "FAILS_TO_PREVENT", "LACKS_EVIDENCE", "INSUFFICIENT_FOR"},
     "Is there evidence that {} affects {}?"},
});

constexpr std::string_view kPlaceholder = "{}";

std::string_view question_for_relation(std::string_view upper_name) {
  if (upper_name.empty()) return kRelationshipQuestion;
  for (const RelationQuestion& entry : kRelationQuestions) {
    for (const std::string_view name : entry.names) {
      if (name == upper_name) return entry.question;
    }
  }
  return kRelationshipQuestion;
}

std::size_t placeholder_count(std::string_view question) {
  std::size_t count = 0;
  for (std::size_t at = question.find(kPlaceholder); at != std::string_view::npos;
       at = question.find(kPlaceholder, at + kPlaceholder.size())) {
    ++count;
  }
  return count;
}

// A stopword, question word or joining word ("while") is no topic to ask about.
bool is_topic(std::string_view name) {
  const std::string lowered = to_lower(trim_white_space(name));
  return !lowered.empty() && !is_stopword(lowered) && !in_word_list(lowered, kJoiningWords);
}

// "flavorer" of "garlic (flavorer)"; empty for a name without a qualifier.
std::string_view qualifier_of(std::string_view name) {
  const std::string_view bare = without_qualifier(name);
  if (bare.size() == name.size()) return {};
  return name.substr(bare.size() + 2, name.size() - bare.size() - 3);
}

// Two words are one when they are the same, share their stem ("bloating", "bloat") or one is a
// listed derived form of the other ("nausea", "nauseous").
bool same_word(const std::string& a, const std::string& b) {
  if (a == b || stem_word(a) == stem_word(b)) return true;
  const std::vector<std::string_view> forms = derived_forms(a);
  return std::find(forms.begin(), forms.end(), b) != forms.end();
}

bool same_words(std::string_view a, std::string_view b) {
  if (equals_ignoring_ascii_case(a, b)) return true;
  const std::vector<std::string> first = tokenize(a);
  const std::vector<std::string> second = tokenize(b);
  return !first.empty() && first.size() == second.size() &&
         std::equal(first.begin(), first.end(), second.begin(), same_word);
}

// Two parties name one word when their names do, qualifiers aside ("garlic", "garlic (flavorer)";
// "bloating", "bloat (verb)"), or when one's qualifier names the other ("sad", "melancholy (sad)").
bool name_one_word(std::string_view first, std::string_view second) {
  const std::string_view first_bare = without_qualifier(first);
  const std::string_view second_bare = without_qualifier(second);
  const std::string_view first_qualifier = qualifier_of(first);
  const std::string_view second_qualifier = qualifier_of(second);
  return same_words(first_bare, second_bare) ||
         (!first_qualifier.empty() && same_words(first_qualifier, second_bare)) ||
         (!second_qualifier.empty() && same_words(second_qualifier, first_bare));
}

class QuestionList {
 public:
  QuestionList(std::uint64_t limit, std::string_view asked) : limit_(limit), asked_(tokenize(asked)) {}

  bool full() const { return questions_.size() >= limit_; }

  // Left out when it is the question just asked, in other letters or punctuation.
  void add(std::string question) {
    if (question.empty() || full()) return;
    if (!keys_.insert(to_lower(question)).second) return;
    if (!asked_.empty() && tokenize(question) == asked_) return;
    questions_.push_back(std::move(question));
  }

  // A question about how two parties relate; left out when both name one word or either is no
  // topic.
  void add_between(std::string_view question, std::string_view first, std::string_view second) {
    if (name_one_word(first, second) || !is_topic(first) || !is_topic(second)) return;
    add(fmt::format(fmt::runtime(question), first, second));
  }

  std::vector<std::string> take() { return std::move(questions_); }

 private:
  std::uint64_t limit_;
  std::vector<std::string> asked_;  // the words of the question just asked
  std::vector<std::string> questions_;
  WordSet keys_;  // lower-cased questions already listed
};

}  // namespace

std::vector<std::string> compose_related_questions(const ConceptMap& map, std::uint64_t count,
                                                   std::string_view asked) {
  if (count == 0) return {};
  QuestionList list(count, asked);
  for (const ConceptBranch& branch : map.branches) {
    if (list.full()) break;
    list.add_between(kRelationshipQuestion, map.center, branch.entity);
  }
  for (const ConceptBranch& branch : map.branches) {
    for (const ConceptLeaf& link : branch.links) {
      if (list.full()) break;
      const std::string_view question = question_for_relation(to_upper(link.relation));
      if (placeholder_count(question) == 1) {
        if (is_topic(branch.entity)) list.add(fmt::format(fmt::runtime(question), branch.entity));
      } else {
        list.add_between(question, branch.entity, link.object);
      }
    }
  }
  list.add(fmt::format(fmt::runtime(kClosingQuestion), map.center));
  return list.take();
}

}  // namespace tolvaran
