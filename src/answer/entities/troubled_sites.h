#pragma once
// A trouble told by the part of the body it is felt in: "my knees ache", "sore stiff shoulders",
// "my gut hurts". A remedy module names some conditions by such a part and a complaint about it
// ("aching joints", "stomach pain"), and the dictionary holds the way from the question's part
// to the module's (a knee is a kind of hinge joint; the gut is part of the belly, which is
// another word for the stomach) and from its complaint to the module's (a throb is a kind of
// pain; "aches" is a form of "aching").
#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "src/modules/knowledge_base.h"

namespace tolvaran {

struct TroubledSite {
  std::size_t site = 0;       // the token that names the part of the body
  std::size_t complaint = 0;  // the token that complains of it
  std::string condition;      // the own name of the condition the remedy module names so
};

// The condition that a remedy module names by a part of the body and a complaint, where one token
// reaches that part (by being another word for it, a kind of it or a part of it) and another
// reaches the complaint (by a shared sense or word form, or as a kind of it). A name counts only
// where one of its two words is a part of the body and the other names no condition alone:
// "chest cold" is a cold, not a complaint about the chest. None when nothing is reached. Reads a
// bounded number of rows; never fails.
std::optional<TroubledSite> find_troubled_site(const KnowledgeBase& base, std::span<const std::string> tokens);

}  // namespace tolvaran
