/*
 * Turns FST failures into text. fmt_fst_error words a format failure, and fst_error_message and
 * fmt_fst_error_debug build on it, switching to the I/O error's own text when the FstError holds
 * one. fst_error_to_io_error packs both texts into an I/O error for callers that handle that type.
 */
#include "engine/termdict/fst_error.h"

#include <fmt/format.h>

#include "base/text/unicode.h"

namespace orvalin {
namespace {

// Merges the lambdas into one callable so that std::visit picks by alternative type; an
// alternative added to the variant without a matching lambda does not compile.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

}  // namespace

std::string format_fst_key(std::string_view key) {
  if (tolvaran::is_valid_utf8(key)) return std::string(key);
  std::string out = "[";
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (i > 0) out += ", ";
    // Without the cast, a byte such as 0xFF would print as -1 where char is signed; with it, the
    // bytes FF 01 give [255, 1].
    out += std::to_string(static_cast<unsigned char>(key[i]));
  }
  return out + "]";
}

std::string fmt_fst_error(const FstFormatError& error) {
  return std::visit(
      Overloaded{
          [](const FstFormatError::VersionMismatch& e) {
            return fmt::format(
                "Error opening FST: expected API version {}, got API version {}.\n"
                "The data is either not an FST or was written by a different version of the FST library.\n"
                "Read it with the library version that wrote it, or regenerate the FST.",
                e.expected, e.found);
          },
          [](const FstFormatError::NotAnFst&) {
            return std::string(
                "Error opening FST: An unknown error occurred. This usually means you're trying\n"
                "to read data that isn't actually an encoded FST.");
          },
          [](const FstFormatError::DuplicateKey& e) {
            return fmt::format("Error inserting duplicate key: {}.", format_fst_key(e.key));
          },
          [](const FstFormatError::OutOfOrderKey& e) {
            return fmt::format(
                "Error inserting out-of-order key: {}. (Previous key was {}.) Keys must be\n"
                "inserted in lexicographic order.",
                format_fst_key(e.key), format_fst_key(e.previous));
          },
          [](const FstFormatError::TypeMismatch& e) {
            return fmt::format("Error opening FST: expected type {}, got type {}.", e.expected, e.found);
          },
          [](const FstFormatError::InvalidUtf8& e) {
            // A length of 1 with valid_up_to 4 reads "invalid utf-8 sequence of 1 bytes from index
            // 4"; no length means the input was cut short.
            if (e.error_length) {
              return fmt::format("invalid utf-8 sequence of {} bytes from index {}", *e.error_length, e.valid_up_to);
            }
            return fmt::format("incomplete utf-8 byte sequence from index {}", e.valid_up_to);
          },
      },
      error.value);
}

std::string fst_error_message(const FstError& error) {
  if (const auto* format = std::get_if<FstFormatError>(&error.value)) return fmt_fst_error(*format);
  // The shared I/O error is dereferenced unchecked, so it must not be null.
  return std::get<SharedIoError>(error.value)->message();
}

std::string fmt_fst_error_debug(const FstError& error, bool multi_line) {
  const bool is_format = std::holds_alternative<FstFormatError>(error.value);
  const std::string content = is_format ? fmt_fst_error(std::get<FstFormatError>(error.value))
                                        : std::get<SharedIoError>(error.value)->debug();
  const char* name = is_format ? "Fst" : "Io";
  // Only the first line of the content is indented; line breaks inside a message stay as they are.
  if (multi_line) return fmt::format("{}(\n    {},\n)", name, content);
  return fmt::format("{}({})", name, content);
}

IoError fst_error_to_io_error(const FstError& error) {
  // The kind is Other even when the FstError wraps an I/O error, whose own kind shows up at most
  // in the text.
  return IoError::custom(IoErrorKind::Other, fst_error_message(error), fmt_fst_error_debug(error));
}

}  // namespace orvalin
