#pragma once
// A subject that a question names, as the answer's layout reads it.
#include <string>
#include <vector>

namespace tolvaran {

struct QuestionSubject {
  std::string words;  // the subject phrase's words, joined by spaces
  // The entities those words stand for in the modules: a module may file "cold" under
  // "common cold", and a fact about "common cold" then speaks of the subject.
  std::vector<std::string> entity_names;

  friend bool operator==(const QuestionSubject&, const QuestionSubject&) = default;
};

}  // namespace tolvaran
