#include "src/answer/question/derived_forms.h"

#include <array>
#include <utility>

namespace tolvaran {
namespace {

// Pairs of one word and a form derived from it, each pair usable both ways.
constexpr auto kDerivedPairs = std::to_array<std::pair<std::string_view, std::string_view>>({
    {"sleep", "asleep"},
    {"wake", "awake"},
    {"live", "alive"},
    {"anxiety", "anxious"},
    {"nausea", "nauseous"},
    {"nausea", "nauseated"},
    // How people say what they feel, and the nouns that statements name it by.
    {"tired", "tiredness"},
    {"pale", "paleness"},
    {"pale", "pallor"},
    {"weak", "weakness"},
    {"dizzy", "dizziness"},
    {"sleepy", "sleepiness"},
    {"drowsy", "drowsiness"},
    {"stiff", "stiffness"},
    {"numb", "numbness"},
    {"sore", "soreness"},
    {"itchy", "itchiness"},
    {"itchy", "itching"},
    {"breathless", "breathlessness"},
    {"restless", "restlessness"},
    {"sick", "sickness"},
    {"exhausted", "exhaustion"},
    {"fatigued", "fatigue"},
    {"bloated", "bloating"},
    {"swollen", "swelling"},
    {"feverish", "fever"},
    {"thirsty", "thirst"},
    // The states a question about risks names: "when pregnant" is answered by "in pregnancy".
    {"pregnant", "pregnancy"},
    {"breastfeeding", "lactation"},
});

}  // namespace

std::vector<std::string_view> derived_forms(std::string_view word) {
  std::vector<std::string_view> forms;
  for (const auto& [base, derived] : kDerivedPairs) {
    if (word == base) forms.push_back(derived);
    if (word == derived) forms.push_back(base);
  }
  return forms;
}

}  // namespace tolvaran
