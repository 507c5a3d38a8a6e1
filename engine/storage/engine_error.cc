/*
 * Turns the engine's error values into text. An error with several cases holds a variant, and its
 * debug or message method visits that variant with one branch per case; the file errors share the
 * case_debug overloads instead of listing their own. Texts nest: EngineError::message wraps the
 * text of the error it holds, which may in turn take in an I/O error through io_debug or
 * io_message. Paths and names that go through debug_quoted come out in double quotes with their
 * control characters escaped.
 */
#include "engine/storage/engine_error.h"

#include <fmt/format.h>

#include <array>

#include "engine/storage/debug_text.h"
#include "engine/storage/display_text.h"

namespace orvalin {
namespace {

// A comment longer than this is shown cut short: comments may quote a whole damaged file,
// and the text ends up on one line of the terminal.
constexpr std::size_t kMaxShownCommentBytes = 1024;

// Merges several lambdas into one callable by inheriting from each and exposing all their call
// operators, so std::visit picks the branch by the type of the case held. A case that no branch
// accepts is a compile error, which shows where a new case needs its text.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

// A shared I/O error may be null: the debug form then reads None, while io_message below gives an
// empty text.
std::string io_debug(const SharedIoError& error) { return error ? error->debug() : "None"; }
std::string io_message(const SharedIoError& error) { return error ? error->message() : ""; }

std::string capped_comment(const std::string& comment) {
  if (comment.size() <= kMaxShownCommentBytes) return comment;
  // comment[cut] is the first byte left out, and it exists because the comment is longer than the
  // limit. If it is a continuation byte, cut moves back to the start of that character. A plain
  // ASCII comment of 3,000 bytes shows 1,024 and reports 1976 more; with a two-byte character
  // across the limit it shows 1,023 and reports 1977.
  std::size_t cut = kMaxShownCommentBytes;
  // Never cut inside a UTF-8 sequence.
  while (cut > 0 && (static_cast<unsigned char>(comment[cut]) & 0xC0) == 0x80) --cut;
  return fmt::format("{}... ({} more bytes)", std::string_view(comment).substr(0, cut), comment.size() - cut);
}

// Debug texts of the cases that several file errors share.
std::string case_debug(const FileDoesNotExist& e) { return fmt::format("FileDoesNotExist({})", debug_quoted(e.path)); }
std::string case_debug(const FileIoError& e) {
  // Doubled braces are fmt's escape for literal ones, so the text reads IoError { io_error: ...,
  // filepath: ... }.
  return fmt::format("IoError {{ io_error: {}, filepath: {} }}", io_debug(e.io_error), debug_quoted(e.filepath));
}
std::string case_debug(const OpenWriteError::FileAlreadyExists& e) {
  return fmt::format("FileAlreadyExists({})", debug_quoted(e.path));
}
// The message goes in as it is, without quotes around it, unlike the paths in the other cases.
std::string case_debug(const Incompatibility& e) { return fmt::format("IncompatibleIndex({})", e.message()); }

// Serves the read, write and delete errors alike. Overload resolution chooses the case_debug for
// the case held, so a case added to one of those variants needs an overload above or this does not
// compile.
template <class Variant>
std::string variant_debug(const Variant& value) {
  return std::visit([](const auto& e) { return case_debug(e); }, value);
}

}  // namespace

std::string OpenDirectoryError::debug() const {
  return std::visit(
      Overloaded{
          [](const DoesNotExist& e) { return fmt::format("DoesNotExist({})", debug_quoted(e.path)); },
          [](const NotADirectory& e) { return fmt::format("NotADirectory({})", debug_quoted(e.path)); },
          [](const FailedToCreateTempDir& e) { return fmt::format("FailedToCreateTempDir({})", io_debug(e.io_error)); },
          [](const IoError& e) {
            // In this member function IoError means the directory error's own case, which carries
            // a directory_path, and not the storage layer's error class of that name.
            return fmt::format("IoError {{ io_error: {}, directory_path: {} }}", io_debug(e.io_error),
                               debug_quoted(e.directory_path));
          },
      },
      value);
}

std::string Incompatibility::message() const {
  return std::visit(
      Overloaded{
          [](const CompressionMismatch& e) {
            // The index's compression is named twice, once as a finding and once as the setting to
            // choose, because the advice is to rebuild the library and leave the index alone.
            return fmt::format(
                "Library was compiled with {} compression, index was compressed with {}. Change the feature flag to {} "
                "and rebuild the library",
                debug_quoted(e.library_compression), debug_quoted(e.index_compression),
                debug_quoted(e.index_compression));
          },
          [](const IndexFormatMismatch& e) {
            // The format version appears for both sides, but the suggested release comes from the
            // index alone. With library format 7 and an index of format 6 written by 0.22, the
            // text reports 7 and 6 and suggests 0.22.x.
            return fmt::format(
                "Library version: {}, index version: {}. Change orvalin to a version compatible with index format {} "
                "(e.g. {}.{}.x) and rebuild your project.",
                e.library_version.index_format_version, e.index_version.index_format_version,
                e.index_version.index_format_version, e.index_version.major, e.index_version.minor);
          },
      },
      value);
}

std::string OpenReadError::debug() const { return variant_debug(value); }

std::string OpenWriteError::debug() const { return variant_debug(value); }

std::string DeleteError::debug() const { return variant_debug(value); }

std::string LockError::debug() const {
  // std::visit needs the same return type from every branch, so a fixed text is made a std::string
  // explicitly to match what fmt::format returns.
  return std::visit(Overloaded{
                        [](const LockBusy&) { return std::string("LockBusy"); },
                        [](const SharedIoError& e) { return fmt::format("IoError({})", io_debug(e)); },
                    },
                    value);
}

std::string DataCorruption::debug() const {
  std::string text = "Data corruption";
  // The path is optional and its part is left out altogether when unset. When present it stands in
  // double quotes inside backquotes, since debug_quoted adds quotes of its own.
  if (filepath) text += fmt::format(" (in file `{}`)", debug_quoted(*filepath));
  text += ": ";
  // Only the comment is cut to the limit; the path before it is shown whole.
  text += capped_comment(comment);
  text += '.';
  return text;
}

std::string DateHistogramParseError::debug() const {
  // kind is used directly as an index into this table, so the names must follow the order of the
  // enumerators, and a new kind needs its name added here.
  static constexpr std::array<std::string_view, 5> kNames = {"UnitNotRecognized", "NumberMissing", "UnitMissing",
                                                             "InvalidOffset", "OutOfBounds"};
  return fmt::format("{}({})", kNames[static_cast<std::size_t>(kind)], debug_quoted(text));
}

std::string AggregationError::message() const {
  return std::visit(
      Overloaded{
          [](const InternalError& e) { return "InternalError: " + debug_quoted(e.text); },
          [](const InvalidRequest& e) { return "InvalidRequest: " + debug_quoted(e.text); },
          [](const DateHistogramParseError& e) { return "Date histogram parse error: " + e.debug(); },
          [](const MemoryLimitExceeded& e) {
            // Memory figures go through format_byte_count and get a unit, so a limit of 1,500
            // reads 1.50 KB; the bucket limit below is a plain count and is printed as a number.
            return fmt::format("Aborting aggregation because memory limit was exceeded. Limit: {}, Current: {}",
                               format_byte_count(e.limit), format_byte_count(e.current));
          },
          [](const BucketLimitExceeded& e) {
            return fmt::format("Aborting aggregation because bucket limit was exceeded. Limit: {}, Current: {}",
                               e.limit, e.current);
          },
      },
      value);
}

std::string_view document_value_type_name(DocumentValueType type) {
  // The position of a name is the numeric value of its type, so reordering either side alone would
  // mislabel values in the deserialize messages.
  static constexpr std::array<std::string_view, 14> kNames = {"Null",      "String", "U64",    "I64",       "F64",
                                                              "DateTime",  "Facet",  "Bytes",  "IpAddr",    "Bool",
                                                              "PreTokStr", "Array",  "Object", "JSONObject"};
  const auto index = static_cast<std::size_t>(type);
  // A value past the last of the 14 names gives Unknown instead of reading beyond the table.
  return index < kNames.size() ? kNames[index] : "Unknown";
}

std::string DeserializeError::message() const {
  return std::visit(
      Overloaded{
          [](const UnsupportedValueType& e) {
            return fmt::format("Unsupported Type: {} cannot be deserialized from the given visitor",
                               document_value_type_name(e.type));
          },
          [](const ValueTypeMismatch& e) {
            return fmt::format("Type Mismatch: Expected {} but found {}", document_value_type_name(e.expected),
                               document_value_type_name(e.found));
          },
          [](const UnreadableValue& e) { return "The value could not be read: " + io_message(e.io_error); },
          [](const Custom& e) { return e.text; },
          [](const UnsupportedVersion& e) {
            // The version found in the data comes first and the highest supported one second.
            return fmt::format("Version {}, Max version supported: {}", e.data_version, e.max_version);
          },
      },
      value);
}

std::string EngineError::message() const {
  // Errors about directories, files, locks and damaged data are wrapped in their debug form;
  // aggregation, incompatibility and deserialize errors contribute their message, the first two
  // with no prefix added. A plain I/O error also gives its message, which is empty between the
  // quotes when the pointer is null.
  return std::visit(
      Overloaded{
          [](const AggregationError& e) { return e.message(); },
          [](const OpenDirectoryError& e) { return "Failed to open the directory: '" + e.debug() + "'"; },
          [](const OpenReadError& e) { return "Failed to open file for read: '" + e.debug() + "'"; },
          [](const OpenWriteError& e) { return "Failed to open file for write: '" + e.debug() + "'"; },
          [](const IndexAlreadyExists&) { return std::string("Index already exists"); },
          [](const LockFailure& e) {
            // The optional context is always shown, as Some("...") when there is one and as None
            // otherwise. A busy lock without context therefore ends in LockBusy. None.
            return fmt::format("Failed to acquire Lockfile: {}. {}", e.error.debug(),
                               e.context ? "Some(" + debug_quoted(*e.context) + ")" : std::string("None"));
          },
          [](const SharedIoError& e) { return "An IO error occurred: '" + io_message(e) + "'"; },
          [](const DataCorruption& e) { return "Data corrupted: '" + e.debug() + "'"; },
          [](const LockPoisoned&) { return std::string("A thread holding the locked panicked and poisoned the lock"); },
          [](const FieldDoesNotExist& e) { return "The field does not exist: '" + e.field + "'"; },
          [](const InvalidArgument& e) { return "An invalid argument was passed: '" + e.text + "'"; },
          [](const ErrorInThread& e) { return "An error occurred in a thread: '" + e.text + "'"; },
          [](const MissingBuilderArgument& e) {
            return fmt::format("Missing required index builder argument when open/create index: '{}'", e.argument);
          },
          [](const SchemaError& e) { return "Schema error: '" + e.text + "'"; },
          [](const SystemError& e) { return "System error.'" + e.text + "'"; },
          [](const Incompatibility& e) { return e.message(); },
          [](const InternalError& e) { return "Internal error: '" + e.text + "'"; },
          [](const DeserializeError& e) { return "Deserialize error: " + e.message(); },
      },
      value_);
}

}  // namespace orvalin
