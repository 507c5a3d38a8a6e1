#pragma once
// How an answer reads the risks its question asks about, for the layout and the products
// offered beside it.
#include <string>
#include <vector>

namespace tolvaran {

struct RiskReading {
  // The question asks about risks (QuestionProfile::about_risks): cautions lead, nothing is
  // offered for sale, and the yes/no sentence counts cautions.
  bool about_risks = false;
  // Entities that a caution of the answer warns about beside what the question names
  // (find_cautioned_entities): nothing named after them is offered.
  std::vector<std::string> cautioned;
  // Nothing at all is offered: the question asks about risks, names someone besides the asker, a
  // state or an amount, or its answer leads with a caution about what it names.
  bool withholds_products = false;
  // The words of the subjects that no module holds ("ashwagandha"): nothing named after them is
  // offered, since nothing vouches for it.
  std::vector<std::string> unheld;

  friend bool operator==(const RiskReading&, const RiskReading&) = default;
};

}  // namespace tolvaran
