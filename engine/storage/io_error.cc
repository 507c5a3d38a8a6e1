/*
 * Builds I/O errors and renders them as text. The named constructors each store one alternative of
 * a variant beside the kind, and message() and debug() visit that variant to produce the readable
 * and the structured form. Kind names and descriptions come from one table indexed by the enum
 * value, and operating-system numbers become kinds through a switch when the error is made.
 */
#include "engine/storage/io_error.h"

#include <cerrno>

#include <fmt/format.h>

#include "base/platform/files.h"
#include "engine/storage/debug_text.h"

namespace orvalin {
namespace {

struct KindText {
  std::string_view name;
  std::string_view description;
};

// Rows stand in the order of the IoErrorKind enumerators, because the lookups index by the enum's
// value: NotFound is 0 and reads the first row.
constexpr KindText kKindTexts[] = {
    {"NotFound", "entity not found"},
    {"PermissionDenied", "permission denied"},
    {"AlreadyExists", "entity already exists"},
    {"WouldBlock", "operation would block"},
    {"NotADirectory", "not a directory"},
    {"IsADirectory", "is a directory"},
    {"InvalidInput", "invalid input parameter"},
    {"InvalidData", "invalid data"},
    {"TimedOut", "timed out"},
    {"WriteZero", "write zero"},
    {"Interrupted", "operation interrupted"},
    {"Unsupported", "unsupported"},
    {"UnexpectedEof", "unexpected end of file"},
    {"OutOfMemory", "out of memory"},
    {"Other", "other error"},
};
// Compares only the row count, so two swapped rows would still compile and give wrong texts. Other
// must stay the last enumerator, or a kind placed after it could index past the table.
static_assert(std::size(kKindTexts) == static_cast<std::size_t>(IoErrorKind::Other) + 1);

// Numbers without a case become Other. No detail is lost by that, since from_os keeps the number
// itself beside the kind.
IoErrorKind kind_of_os_error(int code) {
  switch (code) {
    case ENOENT: return IoErrorKind::NotFound;
    case EACCES:
    case EPERM: return IoErrorKind::PermissionDenied;
    case EEXIST: return IoErrorKind::AlreadyExists;
    case EAGAIN: return IoErrorKind::WouldBlock;
    case ENOTDIR: return IoErrorKind::NotADirectory;
    case EISDIR: return IoErrorKind::IsADirectory;
    case EINVAL: return IoErrorKind::InvalidInput;
    case ETIMEDOUT: return IoErrorKind::TimedOut;
    case EINTR: return IoErrorKind::Interrupted;
    case ENOSYS:
    case EOPNOTSUPP: return IoErrorKind::Unsupported;
    case ENOMEM: return IoErrorKind::OutOfMemory;
    default: return IoErrorKind::Other;
  }
}

}  // namespace

std::string_view io_error_kind_name(IoErrorKind kind) { return kKindTexts[static_cast<std::size_t>(kind)].name; }

std::string_view io_error_kind_description(IoErrorKind kind) {
  return kKindTexts[static_cast<std::size_t>(kind)].description;
}

IoError::IoError(IoErrorKind kind, Repr repr) : kind_(kind), repr_(std::move(repr)) {}

IoError IoError::from_kind(IoErrorKind kind) { return IoError(kind, KindOnly{}); }

IoError IoError::with_message(IoErrorKind kind, std::string message) {
  return IoError(kind, FixedMessage{std::move(message)});
}

IoError IoError::custom(IoErrorKind kind, std::string display, std::string debug) {
  return IoError(kind, Custom{std::move(display), std::move(debug)});
}

// The system's text is fetched here and stored, so later calls to message() and debug() don't look
// it up again.
IoError IoError::from_os(int code) {
  return IoError(kind_of_os_error(code), Os{code, tolvaran::system_error_text(code)});
}

// Only errors made by from_os carry a number; one rewrapped through custom() answers 0 even if its
// text mentions a number.
int IoError::os_code() const {
  const auto* os = std::get_if<Os>(&repr_);
  return os != nullptr ? os->code : 0;
}

std::string IoError::message() const {
  struct Visitor {
    IoErrorKind kind;
    std::string operator()(const KindOnly&) const { return std::string(io_error_kind_description(kind)); }
    std::string operator()(const FixedMessage& m) const { return m.message; }
    std::string operator()(const Custom& c) const { return c.display; }
    std::string operator()(const Os& os) const { return fmt::format("{} (os error {})", os.message, os.code); }
  };
  return std::visit(Visitor{kind_}, repr_);
}

std::string IoError::debug() const {
  struct Visitor {
    std::string_view kind;
    std::string operator()(const KindOnly&) const { return fmt::format("Kind({})", kind); }
    std::string operator()(const FixedMessage& m) const {
      // Doubled braces are the format library's escape for one literal brace.
      return fmt::format("Error {{ kind: {}, message: {} }}", kind, debug_quoted(m.message));
    }
    // The wrapped debug text goes in unquoted, as it is already in structured form.
    std::string operator()(const Custom& c) const { return fmt::format("Custom {{ kind: {}, error: {} }}", kind, c.debug); }
    std::string operator()(const Os& os) const {
      return fmt::format("Os {{ code: {}, kind: {}, message: {} }}", os.code, kind, debug_quoted(os.message));
    }
  };
  return std::visit(Visitor{io_error_kind_name(kind_)}, repr_);
}

}  // namespace orvalin
