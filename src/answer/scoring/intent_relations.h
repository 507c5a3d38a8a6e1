#pragma once
// Which relations answer a question of a given intent.
#include <string_view>

#include "src/answer/question/question_profile.h"

namespace tolvaran {

// True when a fact with this relation answers a question with this profile. Reads the
// profile's intent, its remedy flag and how many of its phrases are subject phrases.
bool relation_fits_intent(const QuestionProfile& profile, std::string_view name);

}  // namespace tolvaran
