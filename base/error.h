#pragma once
// Failures are values: every fallible operation returns Result<T>, whose error carries a
// complete English message naming its subject. Callers add context as they pass it up.
#include <expected>
#include <string>
#include <utility>

namespace tolvaran {

struct Error {
  std::string message;
};

template <class T>
using Result = std::expected<T, Error>;

inline std::unexpected<Error> fail(std::string message) {
  return std::unexpected(Error{std::move(message)});
}

}  // namespace tolvaran
