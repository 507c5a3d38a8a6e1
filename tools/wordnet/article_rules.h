#pragma once
// The ordered table of the article rules, gathered from their families: names
// (name_rules.h), counting (counting_rules.h), fields and regions (region_rules.h), activities
// (activity_rules.h) and stuff (stuff_rules.h). A noun that no rule answers for is counted.
#include <span>
#include <string_view>
#include <vector>

#include "tools/wordnet/article_rule.h"

namespace tolvaran::wordnet {

std::span<const ArticleRule> article_rules();

// The table without the rule named `name` (all of it for an unknown name): what the rule decides
// is what changes.
std::vector<ArticleRule> article_rules_without(std::string_view name);

}  // namespace tolvaran::wordnet
