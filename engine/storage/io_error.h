#pragma once
// The engine's I/O error: a kind and an English message. Directories, footers and the format
// readers return it; callers wrap it into an EngineError, which shares it by reference count.
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace orvalin {

enum class IoErrorKind : std::uint8_t {
  NotFound,
  PermissionDenied,
  AlreadyExists,
  WouldBlock,
  NotADirectory,
  IsADirectory,
  InvalidInput,
  InvalidData,
  TimedOut,
  WriteZero,
  Interrupted,
  Unsupported,
  UnexpectedEof,
  OutOfMemory,
  Other,
};

// The kind's name as the debug form writes it ("UnexpectedEof").
std::string_view io_error_kind_name(IoErrorKind kind);
// The kind's description, the message of an error that has nothing but a kind.
std::string_view io_error_kind_description(IoErrorKind kind);

class IoError {
 public:
  // An error that has only a kind.
  static IoError from_kind(IoErrorKind kind);
  // An error with a fixed message ("failed to fill whole buffer").
  static IoError with_message(IoErrorKind kind, std::string message);
  // An error that wraps another failure, described by its display and debug texts.
  static IoError custom(IoErrorKind kind, std::string display, std::string debug);
  // An operating-system error from its error number; the kind follows from the number.
  static IoError from_os(int code);

  static IoError invalid_data(std::string message) { return with_message(IoErrorKind::InvalidData, std::move(message)); }
  static IoError unexpected_eof(std::string message) {
    return with_message(IoErrorKind::UnexpectedEof, std::move(message));
  }
  // The error of a read that found fewer bytes than it needed.
  static IoError failed_to_fill_whole_buffer() { return unexpected_eof("failed to fill whole buffer"); }

  IoErrorKind kind() const { return kind_; }
  // The operating system's error number, or 0 for errors of the engine's own.
  int os_code() const;
  // The error's own message: "No such file or directory (os error 2)", a fixed message, the
  // kind's description or the wrapped failure's display text.
  std::string message() const;
  // The structured form: Os { code: 2, kind: NotFound, message: "..." }, Kind(InvalidData),
  // Error { kind: InvalidData, message: "..." } or Custom { kind: InvalidData, error: ... }.
  std::string debug() const;

 private:
  struct KindOnly {};
  struct FixedMessage {
    std::string message;
  };
  struct Custom {
    std::string display;
    std::string debug;
  };
  struct Os {
    int code = 0;
    std::string message;
  };
  using Repr = std::variant<KindOnly, FixedMessage, Custom, Os>;
  IoError(IoErrorKind kind, Repr repr);

  IoErrorKind kind_;
  Repr repr_;
};

// Every error that holds an I/O error holds it through this shared handle, so copies of an
// error share one I/O error and the last release frees it, on whichever thread.
using SharedIoError = std::shared_ptr<const IoError>;

inline SharedIoError share(IoError error) { return std::make_shared<const IoError>(std::move(error)); }

template <class T>
using IoResult = std::expected<T, IoError>;

inline std::unexpected<IoError> io_failure(IoError error) { return std::unexpected(std::move(error)); }

}  // namespace orvalin
