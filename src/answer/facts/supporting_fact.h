#pragma once
// One stored fact as an answer carries it: plain texts, three numbers and what the answer made
// of it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "src/answer/facts/module_row.h"

namespace tolvaran {

// How many of a question's phrases a fact can record as having asked for the sense at one of its
// ends (SupportingFact::subject_sense_of).
inline constexpr std::size_t kSensePhraseBits = 32;

struct SupportingFact {
  std::string module;      // display name of the module that holds the fact
  std::string statement;   // rebuilt from the vocabulary, or the text of the fact's statement group
  std::string subject;
  std::string relation;    // relation name; empty when the fact has none
  std::string object;
  std::string quote;       // never filled by question answering
  std::string source;      // source title, when built with its source
  std::string source_url;  // the source's web address, when it has one
  float confidence = 0.0f;
  float score = 0.0f;
  std::uint32_t evidence = 1;
  // A caution whose ends are what the question asks about (mark_asked_cautions).
  bool asked_caution = false;
  // The fact the answer leads with, whatever its score: the caution on what a question about
  // risks asks (lead_with_caution_on_subjects). Laid out before every other fact.
  bool leads = false;
  // The fact's relation reports no effect or evidence against a claim: under a yes/no question
  // it says otherwise.
  bool says_otherwise = false;
  // The question's phrases whose asked sense scoring judged the fact's subject, or its object, to
  // be (asked_senses.h): bit p for the profile's phrase p. The summary defines that sense.
  std::uint32_t subject_sense_of = 0;
  std::uint32_t object_sense_of = 0;
  // Where the fact is stored: its module's position and its fact id.
  std::optional<ModuleRow> stored_at;
};

}  // namespace tolvaran
