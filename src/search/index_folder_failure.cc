/*
 * Writes the report for an index folder that was skipped and decides whether to add the hint about
 * read-only media. The decision comes from the error's type and not its text: the overloads of
 * permission_denied unpack the engine error down to a shared I/O error and look at its kind.
 */
#include "src/search/index_folder_failure.h"

#include <fmt/format.h>

#include "src/search/engine_error_text.h"

namespace tolvaran {
namespace {

constexpr std::string_view kReadOnlyMediaHint =
    "  (an index folder needs a writable location: copy the program and modules off read-only media)\n";

// The shared pointer may be null, which counts as not refused.
bool permission_denied(const orvalin::SharedIoError& error) {
  return error && error->kind() == orvalin::IoErrorKind::PermissionDenied;
}

// Whether the system refused access somewhere in the error: the I/O errors of opening the
// folder, reading, writing or locking a file of it.
bool permission_denied(const orvalin::EngineError& error) {
  // get_if gives null for another kind of error, so the checks fall through until one matches.
  if (const auto* io = error.get_if<orvalin::SharedIoError>()) return permission_denied(*io);
  if (const auto* open = error.get_if<orvalin::OpenDirectoryError>()) {
    if (const auto* io = std::get_if<orvalin::OpenDirectoryError::IoError>(&open->value))
      return permission_denied(io->io_error);
    if (const auto* temp = std::get_if<orvalin::OpenDirectoryError::FailedToCreateTempDir>(&open->value))
      return permission_denied(temp->io_error);
  }
  if (const auto* read = error.get_if<orvalin::OpenReadError>())
    if (const auto* io = std::get_if<orvalin::FileIoError>(&read->value)) return permission_denied(io->io_error);
  if (const auto* write = error.get_if<orvalin::OpenWriteError>())
    if (const auto* io = std::get_if<orvalin::FileIoError>(&write->value)) return permission_denied(io->io_error);
  // A lock failure holds its cause one level deeper, in a variant of its own that need not be an
  // I/O error.
  if (const auto* lock = error.get_if<orvalin::LockFailure>())
    if (const auto* io = std::get_if<orvalin::SharedIoError>(&lock->error.value)) return permission_denied(*io);
  return false;
}

}  // namespace

std::string index_folder_failure_line(std::string_view shown_folder, const orvalin::EngineError& error) {
  // The hint brings its own indent and line end, so the text ends in a single newline with or
  // without it.
  return fmt::format("skipped index {}: {}\n{}", shown_folder, engine_error_text(error),
                     permission_denied(error) ? kReadOnlyMediaHint : std::string_view());
}

}  // namespace tolvaran
