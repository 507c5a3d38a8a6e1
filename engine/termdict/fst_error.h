#pragma once
// Why an FST could not be opened (or, for the writing side, why a key was refused), with the
// messages and diagnostic forms the engine reports.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <string_view>

#include "engine/storage/io_error.h"

namespace orvalin {

struct FstFormatError {
  struct VersionMismatch {
    std::uint64_t expected;
    std::uint64_t found;
  };
  struct NotAnFst {};
  // Keys are held as byte strings.
  struct DuplicateKey {
    std::string key;
  };
  struct OutOfOrderKey {
    std::string previous;
    std::string key;
  };
  struct TypeMismatch {
    std::uint64_t expected;
    std::uint64_t found;
  };
  struct InvalidUtf8 {
    std::string bytes;
    std::size_t valid_up_to = 0;
    std::optional<std::size_t> error_length;  // none: the text ends inside a sequence
  };
  std::variant<VersionMismatch, NotAnFst, DuplicateKey, OutOfOrderKey, TypeMismatch, InvalidUtf8> value;
};

struct FstError {
  std::variant<FstFormatError, SharedIoError> value;
};

// The message of a failure kind.
std::string fmt_fst_error(const FstFormatError& error);
// The text of an FstError: the kind's message, or the I/O error's own message.
std::string fst_error_message(const FstError& error);
// Fst(message) or Io(I/O error debug form); the multi-line form puts the content on its own
// indented line followed by a comma.
std::string fmt_fst_error_debug(const FstError& error, bool multi_line = false);
// A key inside a message: its text when it is valid UTF-8, else its bytes as [1, 2, 3].
std::string format_fst_key(std::string_view key);
// An I/O error of kind other that carries the FstError's message and diagnostic form.
IoError fst_error_to_io_error(const FstError& error);

}  // namespace orvalin
