#pragma once
// Whether a statement gives an amount: what a question that asks how much is answered by.
#include <string_view>

namespace tolvaran {

// True when the statement holds a number and a unit word ("Adults need 600 IU daily", "Take 2
// capsules").
bool states_amount(std::string_view statement);

}  // namespace tolvaran
