#pragma once
// Links whose sentence would say nothing because one side's words repeat the other's: a word
// linked to itself in another part of speech ("The noun cause is related in form to the verb
// cause"), two readings of one verb or adjective ("To relax causes to relax"), or a verb
// phrase linked to the verb it is built on ("To cause to sleep causes to sleep", "One way to
// catch is to catch cold"). A compound naming its head ("A white oak is a kind of oak", "Brain
// dead is similar to dead") is ordinary taxonomy, and two senses of one noun are different
// things told apart by their entity names, so those links are kept.
#include <string_view>

namespace tolvaran::wordnet {

struct LinkSide {
  std::string_view word;  // as the sentence shows it, without a sense qualifier
  char pos;               // n, v, a, s or r
};

// `relation` is the module relation the link carries ("IS_A", "CAUSES", ...).
bool is_tautology(std::string_view relation, LinkSide subject, LinkSide object);

}  // namespace tolvaran::wordnet
