#pragma once
// Two facts of one module that state one link from its two ends ("A peppermint is a kind of
// mint", "A kind of mint is a peppermint"): an answer keeps one of them.
#include "src/answer/facts/supporting_fact.h"
#include "src/answer/selection/statement_words.h"

namespace tolvaran {

// A fact with its claim (describe_claim of its statement, subject and object).
struct ClaimedFact {
  const SupportingFact& fact;
  const ClaimWords& claim;
};

// True when the facts come from one module, their relations state one link (states_same_link)
// and they join two entities the other way round, or say it in the same words: a dictionary's
// statement names a sense by the word of the link, not by the sense's name, so two senses of
// "light" and two of "heavy" give "Heavy is the opposite of light" and "Light is the opposite of
// heavy". Names are compared as the claims keep them; an entity joined to itself is no link.
bool is_mirrored_link(ClaimedFact a, ClaimedFact b);

}  // namespace tolvaran
