#pragma once
// EngineError: the one error value of every fallible engine operation, with the nested
// records it carries. The display text of an EngineError is what callers print; the nested
// records have debug texts that the display texts embed.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "engine/storage/io_error.h"
#include "engine/storage/version.h"

namespace orvalin {

using Path = std::filesystem::path;

struct OpenDirectoryError {
  struct DoesNotExist {
    Path path;
  };
  struct NotADirectory {
    Path path;
  };
  struct FailedToCreateTempDir {
    SharedIoError io_error;
  };
  struct IoError {
    SharedIoError io_error;
    Path directory_path;
  };
  std::variant<DoesNotExist, NotADirectory, FailedToCreateTempDir, IoError> value;

  std::string debug() const;
};

struct Incompatibility {
  struct CompressionMismatch {
    std::string library_compression;
    std::string index_compression;
  };
  struct IndexFormatMismatch {
    Version library_version;
    Version index_version;
  };
  std::variant<CompressionMismatch, IndexFormatMismatch> value;

  // The statement and the advice; also the debug text.
  std::string message() const;
};

// The cases that the errors of opening, writing and deleting a file have in common.
struct FileDoesNotExist {
  Path path;
};
struct FileIoError {
  SharedIoError io_error;
  Path filepath;
};

struct OpenReadError {
  using FileDoesNotExist = orvalin::FileDoesNotExist;
  using IoError = FileIoError;
  std::variant<FileDoesNotExist, IoError, Incompatibility> value;

  static OpenReadError file_does_not_exist(Path path) { return {FileDoesNotExist{std::move(path)}}; }
  static OpenReadError io(orvalin::IoError error, Path filepath) {
    return {IoError{share(std::move(error)), std::move(filepath)}};
  }
  std::string debug() const;
};

struct OpenWriteError {
  struct FileAlreadyExists {
    Path path;
  };
  using IoError = FileIoError;
  std::variant<FileAlreadyExists, IoError> value;

  std::string debug() const;
};

// The failures of deleting a file: the same two cases as opening one.
struct DeleteError {
  using FileDoesNotExist = orvalin::FileDoesNotExist;
  using IoError = FileIoError;
  std::variant<FileDoesNotExist, IoError> value;

  std::string debug() const;
};

struct LockError {
  struct LockBusy {};
  std::variant<LockBusy, SharedIoError> value;

  std::string debug() const;
};

struct DataCorruption {
  std::string comment;
  std::optional<Path> filepath;

  // "Data corruption (in file `\"meta.json\"`): {comment}." A very long comment (one that
  // quotes a whole damaged file) is shown cut short.
  std::string debug() const;
};

struct DateHistogramParseError {
  enum class Kind : std::uint8_t { UnitNotRecognized, NumberMissing, UnitMissing, InvalidOffset, OutOfBounds };
  Kind kind;
  std::string text;

  std::string debug() const;
};

struct AggregationError {
  struct InternalError {
    std::string text;
  };
  struct InvalidRequest {
    std::string text;
  };
  struct MemoryLimitExceeded {
    std::uint64_t limit;
    std::uint64_t current;
  };
  struct BucketLimitExceeded {
    std::uint32_t limit;
    std::uint32_t current;
  };
  std::variant<InternalError, InvalidRequest, DateHistogramParseError, MemoryLimitExceeded, BucketLimitExceeded> value;

  std::string message() const;
};

enum class DocumentValueType : std::uint8_t {
  Null,
  String,
  U64,
  I64,
  F64,
  DateTime,
  Facet,
  Bytes,
  IpAddr,
  Bool,
  PreTokStr,
  Array,
  Object,
  JSONObject,
};
std::string_view document_value_type_name(DocumentValueType type);

struct DeserializeError {
  struct UnsupportedValueType {
    DocumentValueType type;
  };
  struct ValueTypeMismatch {
    DocumentValueType expected;
    DocumentValueType found;
  };
  struct UnreadableValue {
    SharedIoError io_error;
  };
  struct Custom {
    std::string text;
  };
  struct UnsupportedVersion {
    std::uint32_t data_version;
    std::uint32_t max_version;
  };
  std::variant<UnsupportedValueType, ValueTypeMismatch, UnreadableValue, Custom, UnsupportedVersion> value;

  std::string message() const;
};

// The payloads of the EngineError variants that are not records of their own.
struct IndexAlreadyExists {};
struct LockFailure {
  LockError error;
  std::optional<std::string> context;
};
struct LockPoisoned {};
struct FieldDoesNotExist {
  std::string field;
};
struct InvalidArgument {
  std::string text;
};
struct ErrorInThread {
  std::string text;
};
struct MissingBuilderArgument {
  std::string_view argument;  // a text that lives for the whole run
};
struct SchemaError {
  std::string text;
};
struct SystemError {
  std::string text;
};
struct InternalError {
  std::string text;
};

class EngineError {
 public:
  // The variants in tag order; kind() gives the tag.
  enum class Kind : std::uint8_t {
    AggregationError,
    OpenDirectoryError,
    OpenReadError,
    OpenWriteError,
    IndexAlreadyExists,
    LockFailure,
    IoError,
    DataCorruption,
    LockPoisoned,
    FieldDoesNotExist,
    InvalidArgument,
    ErrorInThread,
    MissingBuilderArgument,
    SchemaError,
    SystemError,
    IncompatibleIndex,
    InternalError,
    DeserializeError,
  };
  using Value =
      std::variant<AggregationError, OpenDirectoryError, OpenReadError, OpenWriteError, IndexAlreadyExists, LockFailure,
                   SharedIoError, DataCorruption, LockPoisoned, FieldDoesNotExist, InvalidArgument, ErrorInThread,
                   MissingBuilderArgument, SchemaError, SystemError, Incompatibility, InternalError, DeserializeError>;

  // Any payload makes the variant that carries it: EngineError(OpenReadError{...}),
  // EngineError(SchemaError{"..."}), EngineError(io_error) for an I/O error.
  template <class Payload>
    requires std::is_constructible_v<Value, Payload&&>
  EngineError(Payload&& payload) : value_(std::forward<Payload>(payload)) {}
  EngineError(IoError error) : value_(share(std::move(error))) {}
  // A lock error without a context note.
  EngineError(LockError error) : value_(LockFailure{std::move(error), std::nullopt}) {}

  static EngineError data_corruption(std::string comment, std::optional<Path> filepath = std::nullopt) {
    return EngineError(DataCorruption{std::move(comment), std::move(filepath)});
  }

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  const Value& value() const { return value_; }
  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&value_);
  }

  // The display text, one line, as callers print it.
  std::string message() const;

 private:
  Value value_;
};

template <class T>
using EngineResult = std::expected<T, EngineError>;

inline std::unexpected<EngineError> engine_failure(EngineError error) { return std::unexpected(std::move(error)); }

}  // namespace orvalin
