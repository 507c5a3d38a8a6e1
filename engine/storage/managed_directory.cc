/*
 * Wraps an inner directory so that files opened for writing gain a footer and files opened for
 * reading have it checked and removed. open_managed_directory loads the saved list of names into a
 * set, which clones share under one reader-writer lock. open_write and atomic_write both register
 * the name in that set before they touch the file, and a new name causes the list to be saved
 * through the inner directory. Whole-file reads and writes involve no footer, so a file should be
 * read by the route that matches how it was written.
 */
#include "engine/storage/managed_directory.h"

#include <mutex>

#include "base/text/unicode.h"
#include "engine/json/json_parser.h"
#include "engine/json/json_read.h"
#include "engine/storage/debug_text.h"
#include "engine/storage/footer.h"

namespace orvalin {
namespace {

// Parses the list: one JSON array of strings; a repeated path counts once.
json::JsonResult<std::unordered_set<std::string>> parse_managed_paths(std::string_view text) {
  auto value = json::parse_json(text);
  if (!value) return std::unexpected(std::move(value.error()));
  auto elements = json::read_sequence(*value);
  if (!elements) return std::unexpected(std::move(elements.error()));
  std::unordered_set<std::string> paths;
  // One element that is not a string fails the whole list; no partial set is returned.
  for (const auto& element : *elements) {
    auto path = json::read_string(element);
    if (!path) return std::unexpected(std::move(path.error()));
    paths.insert(std::move(*path));
  }
  return paths;
}

// Names come out in the hash set's iteration order, so equal sets may give different text. An
// empty set gives "[]" and a newline.
std::string serialize_managed_paths(const std::unordered_set<std::string>& paths) {
  std::string text = "[";
  bool first = true;
  for (const auto& path : paths) {
    if (!first) text += ',';
    first = false;
    text += '"';
    // The unsigned type matters: with a signed char, bytes from 0x80 up would be negative, pass
    // the test for control characters below and break UTF-8 names.
    for (const unsigned char c : path) {
      switch (c) {
        case '"':
          text += "\\\"";
          break;
        case '\\':
          text += "\\\\";
          break;
        case '\n':
          text += "\\n";
          break;
        case '\r':
          text += "\\r";
          break;
        case '\t':
          text += "\\t";
          break;
        case '\b':
          text += "\\b";
          break;
        case '\f':
          text += "\\f";
          break;
        default:
          if (c < 0x20) {
            static constexpr char kHex[] = "0123456789abcdef";
            text += "\\u00";
            text += kHex[c >> 4];
            text += kHex[c & 0xF];
          } else {
            text += static_cast<char>(c);
          }
      }
    }
    text += '"';
  }
  text += "]\n";
  return text;
}

}  // namespace

// Only a missing list counts as an empty set. Other read failures and a list that doesn't parse
// stop the opening, because starting with an empty set would let the next registration overwrite
// the names already saved.
EngineResult<ManagedDirectory> open_managed_directory(std::unique_ptr<Directory> directory) {
  std::unordered_set<std::string> paths;
  auto bytes = directory->atomic_read(std::string(kManagedFileName));
  if (!bytes) {
    auto& failure = bytes.error().value;
    if (std::holds_alternative<OpenReadError::FileDoesNotExist>(failure)) {
      // No list yet: nothing is managed, and nothing is written until a file is registered.
    } else if (auto* incompatibility = std::get_if<Incompatibility>(&failure)) {
      return engine_failure(std::move(*incompatibility));
    } else {
      return engine_failure(std::move(bytes.error()));
    }
  } else {
    // Bytes that are not valid UTF-8 are replaced rather than refused here, so the parser gets
    // valid text.
    const std::string text = tolvaran::utf8_lossy(std::span<const std::uint8_t>(*bytes));
    auto parsed = parse_managed_paths(text);
    if (!parsed) {
      return engine_failure(EngineError::data_corruption(
          "Managed file cannot be deserialized: " + json::describe(parsed.error()) + ". ", Path(kManagedFileName)));
    }
    paths = std::move(*parsed);
  }
  auto meta = std::make_shared<ManagedDirectory::SharedMeta>();
  meta->meta.managed_paths = std::move(paths);
  return ManagedDirectory(std::move(directory), std::move(meta));
}

// The inner directory is cloned, but the set and its lock are shared, so a name registered through
// one clone is known to the others.
std::unique_ptr<Directory> ManagedDirectory::box_clone() const {
  return std::unique_ptr<Directory>(new ManagedDirectory(directory_->box_clone(), meta_informations_));
}

std::string ManagedDirectory::fmt() const {
  std::string paths;
  {
    std::shared_lock lock(meta_informations_->lock);
    for (const auto& path : meta_informations_->meta.managed_paths) {
      if (!paths.empty()) paths += ", ";
      paths += debug_quoted(path);
    }
  }
  return "ManagedDirectory { directory: " + directory_->fmt() +
         ", meta_informations: RwLock { data: MetaInformation { managed_paths: {" + paths + "} } } }";
}

// Goes through open_read, so the handle covers the checked body and not the raw file.
OpenReadResult<SharedFileHandle> ManagedDirectory::get_file_handle(const Path& path) const {
  auto body = open_read(path);
  if (!body) return std::unexpected(std::move(body.error()));
  return std::make_shared<const FileSlice>(std::move(*body));
}

OpenReadResult<FileSlice> ManagedDirectory::open_read(const Path& path) const {
  return open_read_with_footer(*directory_, path);
}

std::expected<void, DeleteError> ManagedDirectory::delete_file(const Path& path) const {
  return directory_->delete_file(path);
}

OpenReadResult<bool> ManagedDirectory::exists(const Path& path) const { return directory_->exists(path); }

// A registration error returns before the file is created. If creating the file fails afterwards,
// the name stays in the set.
std::expected<WriteHandle, OpenWriteError> ManagedDirectory::open_write(const Path& path) const {
  if (auto registered = register_managed_file(path); !registered) {
    return std::unexpected(OpenWriteError{OpenWriteError::IoError{share(std::move(registered.error())), path}});
  }
  auto inner = directory_->open_write(path);
  if (!inner) return std::unexpected(std::move(inner.error()));
  // The footer is appended when finish() is called on the writer; a file whose writer was never
  // finished has no footer for open_read to check.
  return WriteHandle(std::make_unique<FooterWriter>(std::move(*inner).into_sink()));
}

// Returns the file's bytes as the inner directory gives them, without looking for a footer.
OpenReadResult<std::vector<std::uint8_t>> ManagedDirectory::atomic_read(const Path& path) const {
  return directory_->atomic_read(path);
}

IoResult<void> ManagedDirectory::atomic_write(const Path& path, std::span<const std::uint8_t> bytes) const {
  // Registers like open_write, but the bytes are then written exactly as given, with no footer
  // added.
  if (auto registered = register_managed_file(path); !registered) return registered;
  return directory_->atomic_write(path, bytes);
}

IoResult<void> ManagedDirectory::sync_directory() const { return directory_->sync_directory(); }

std::expected<LockGuard, LockError> ManagedDirectory::acquire_lock(const LockSpec& lock) const {
  return directory_->acquire_lock(lock);
}

EngineResult<WatchHandle> ManagedDirectory::watch(WatchCallback callback) const {
  return directory_->watch(std::move(callback));
}

IoResult<void> ManagedDirectory::register_managed_file(const Path& path) const {
  const std::string& text = path.native();
  if (text.starts_with('.')) return {};
  // Held exclusively until the list is written, so two registrations can't save their lists in the
  // wrong order and drop the newer name.
  std::unique_lock lock(meta_informations_->lock);
  auto& paths = meta_informations_->meta.managed_paths;
  // A name already in the set ends here, so repeated writes to one file don't rewrite the list.
  if (!paths.insert(text).second) return {};
  // The path stays registered even when the list cannot be written.
  for (const auto& managed : paths) {
    // The serializer copies bytes from 0x80 up unchanged, so names must be valid UTF-8 for the
    // list to be valid JSON.
    if (!tolvaran::is_valid_utf8(managed)) {
      return io_failure(IoError::with_message(IoErrorKind::InvalidData, "path contains invalid UTF-8 characters"));
    }
  }
  const std::string list = serialize_managed_paths(paths);
  if (auto written = directory_->atomic_write(std::string(kManagedFileName),
                                              {reinterpret_cast<const std::uint8_t*>(list.data()), list.size()});
      !written) {
    return written;
  }
  // The first registration makes the list's own entry durable; later rewrites replace it.
  if (paths.size() <= 1) return directory_->sync_directory();
  return {};
}

// Returns a copy made under the shared lock, so the caller can iterate while other threads
// register files.
std::unordered_set<std::string> ManagedDirectory::managed_paths() const {
  std::shared_lock lock(meta_informations_->lock);
  return meta_informations_->meta.managed_paths;
}

}  // namespace orvalin
