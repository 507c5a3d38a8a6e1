#pragma once
// Pre-written summaries that modules carry about one subject seen from one angle, or about how
// two subjects relate, chosen for a question and returned as titled sections.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "src/answer/question/question_profile.h"
#include "src/answer/facts/supporting_fact.h"
#include "src/modules/knowledge_base.h"

namespace tolvaran {

struct SummarySource {
  std::string title;
  std::string url;  // the source's web address, or empty

  friend bool operator==(const SummarySource&, const SummarySource&) = default;
};

struct SummarySentence {
  std::string text;                    // trimmed
  std::vector<SummarySource> sources;  // distinct, in first-seen order

  friend bool operator==(const SummarySentence&, const SummarySentence&) = default;
};

struct SummarySection {
  std::string heading;
  std::vector<SummarySentence> sentences;  // in stored order

  friend bool operator==(const SummarySection&, const SummarySection&) = default;
};

// The summary sections that fit the question: for one subject, one per angle that its intent
// asks for; for two subjects, how they relate, then what each side of a two-sided question is,
// or what the first subject of a copular one is. A section comes from the first module (in
// module order) holding a usable record under the exact key. Never fails; missing or
// malformed records only leave sections out.
std::vector<SummarySection> compose_summary(const KnowledgeBase& base, std::string_view question);
// The same for the question's profile (profile_question). Where the question picks a sense of
// a subject (a copular or two-sided question), what it is comes from the sense that the
// answer's facts speak of (find_sense_in_facts); without facts, from the sense the word names.
std::vector<SummarySection> compose_summary(const KnowledgeBase& base, const QuestionProfile& profile,
                                            std::span<const SupportingFact> facts = {});

}  // namespace tolvaran
