/*
 * Pins the texts, kinds and ownership of the engine's error type. Specific errors convert into
 * EngineError, whose message wraps the inner error in a fixed sentence, often with the inner value
 * in a debug form that quotes strings and names the variant. The remaining tests check the
 * numbering of kinds, the escaping of paths, the cap on long comments, and that copies share one
 * IO error.
 */
#include "engine/storage/engine_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

namespace orvalin {
namespace {

// One row of the table below. Rows are filled in by position, so the member order matters, and the
// second member relies on each specific error converting to EngineError implicitly.
struct DisplayCase {
  const char* name;
  EngineError error;
  std::string text;
};

// The patch number is fixed at 0 because the texts leave it out: version(0, 30, 8) appears as
// "0.30.x" and format 8.
Version version(std::uint32_t major, std::uint32_t minor, std::uint32_t format) { return {major, minor, 0, format}; }

// The texts are compared whole, so a change in wording, quoting or punctuation fails here. Those
// for EACCES and ENOENT also contain the platform's own error numbers and messages.
TEST(EngineErrorTest, EveryVariantDisplaysItsText) {
  // An IO error has two faces. Inside another error it takes a debug form: Kind(...) when it has
  // only a kind, Os { ... } for a system code, and Error { ... } for a kind with a message. On its
  // own it shows the plain message, and the debug text given to IoError::custom stays out of
  // sight. The corruption text adds its own full stop, so a comment that already ends in one shows
  // two. The lock texts print the optional note as None or Some("meta").
  const std::vector<DisplayCase> cases = {
      {"aggregation internal", AggregationError{AggregationError::InternalError{"x"}}, "InternalError: \"x\""},
      {"aggregation request", AggregationError{AggregationError::InvalidRequest{"bad"}}, "InvalidRequest: \"bad\""},
      {"date histogram",
       AggregationError{DateHistogramParseError{DateHistogramParseError::Kind::UnitMissing, "5"}},
       "Date histogram parse error: UnitMissing(\"5\")"},
      {"memory limit", AggregationError{AggregationError::MemoryLimitExceeded{1'500, 2'500'000'000'000'000}},
       "Aborting aggregation because memory limit was exceeded. Limit: 1.50 KB, Current: 2.50 PB"},
      {"bucket limit", AggregationError{AggregationError::BucketLimitExceeded{65000, 65001}},
       "Aborting aggregation because bucket limit was exceeded. Limit: 65000, Current: 65001"},
      {"directory missing", OpenDirectoryError{OpenDirectoryError::DoesNotExist{"/kb/m.index"}},
       "Failed to open the directory: 'DoesNotExist(\"/kb/m.index\")'"},
      {"not a directory", OpenDirectoryError{OpenDirectoryError::NotADirectory{"a"}},
       "Failed to open the directory: 'NotADirectory(\"a\")'"},
      {"temp dir", OpenDirectoryError{OpenDirectoryError::FailedToCreateTempDir{share(IoError::from_kind(IoErrorKind::Other))}},
       "Failed to open the directory: 'FailedToCreateTempDir(Kind(Other))'"},
      {"directory io",
       OpenDirectoryError{OpenDirectoryError::IoError{share(IoError::from_os(EACCES)), "d"}},
       "Failed to open the directory: 'IoError { io_error: Os { code: 13, kind: PermissionDenied, message: \"Permission "
       "denied\" }, directory_path: \"d\" }'"},
      {"missing meta file", OpenReadError::file_does_not_exist("meta.json"),
       "Failed to open file for read: 'FileDoesNotExist(\"meta.json\")'"},
      {"read io", OpenReadError::io(IoError::unexpected_eof("failed to fill whole buffer"), "a.idx"),
       "Failed to open file for read: 'IoError { io_error: Error { kind: UnexpectedEof, message: \"failed to fill whole "
       "buffer\" }, filepath: \"a.idx\" }'"},
      {"read incompatible",
       OpenReadError{Incompatibility{Incompatibility::IndexFormatMismatch{version(0, 1, 7), version(0, 30, 8)}}},
       "Failed to open file for read: 'IncompatibleIndex(Library version: 7, index version: 8. Change orvalin to a "
       "version compatible with index format 8 (e.g. 0.30.x) and rebuild your project.)'"},
      {"write exists", OpenWriteError{OpenWriteError::FileAlreadyExists{"x"}},
       "Failed to open file for write: 'FileAlreadyExists(\"x\")'"},
      {"write io", OpenWriteError{OpenWriteError::IoError{share(IoError::from_kind(IoErrorKind::WriteZero)), "x"}},
       "Failed to open file for write: 'IoError { io_error: Kind(WriteZero), filepath: \"x\" }'"},
      {"index exists", IndexAlreadyExists{}, "Index already exists"},
      {"lock busy", LockError{LockError::LockBusy{}}, "Failed to acquire Lockfile: LockBusy. None"},
      {"lock io with note", LockFailure{LockError{share(IoError::from_kind(IoErrorKind::PermissionDenied))}, "meta"},
       "Failed to acquire Lockfile: IoError(Kind(PermissionDenied)). Some(\"meta\")"},
      {"io", IoError::from_os(ENOENT), "An IO error occurred: 'No such file or directory (os error 2)'"},
      {"io custom", IoError::custom(IoErrorKind::InvalidData, "bad json", "Json(\"bad json\")"),
       "An IO error occurred: 'bad json'"},
      {"corruption with path", EngineError::data_corruption("Meta file does not contain valid utf8 file.", "meta.json"),
       "Data corrupted: 'Data corruption (in file `\"meta.json\"`): Meta file does not contain valid utf8 file..'"},
      {"corruption without path", EngineError::data_corruption("bad"), "Data corrupted: 'Data corruption: bad.'"},
      {"lock poisoned", LockPoisoned{}, "A thread holding the locked panicked and poisoned the lock"},
      {"field", FieldDoesNotExist{"title"}, "The field does not exist: 'title'"},
      {"argument", InvalidArgument{"x"}, "An invalid argument was passed: 'x'"},
      {"thread", ErrorInThread{"x"}, "An error occurred in a thread: 'x'"},
      {"builder", MissingBuilderArgument{"schema"},
       "Missing required index builder argument when open/create index: 'schema'"},
      {"schema", SchemaError{"x"}, "Schema error: 'x'"},
      {"system", SystemError{"x"}, "System error.'x'"},
      {"compression",
       Incompatibility{Incompatibility::CompressionMismatch{"lz4", "zstd"}},
       "Library was compiled with \"lz4\" compression, index was compressed with \"zstd\". Change the feature flag to "
       "\"zstd\" and rebuild the library"},
      {"index format", Incompatibility{Incompatibility::IndexFormatMismatch{version(0, 1, 7), version(0, 30, 8)}},
       "Library version: 7, index version: 8. Change orvalin to a version compatible with index format 8 (e.g. 0.30.x) "
       "and rebuild your project."},
      {"internal", InternalError{"x"}, "Internal error: 'x'"},
      {"unsupported type", DeserializeError{DeserializeError::UnsupportedValueType{DocumentValueType::JSONObject}},
       "Deserialize error: Unsupported Type: JSONObject cannot be deserialized from the given visitor"},
      {"type mismatch",
       DeserializeError{DeserializeError::ValueTypeMismatch{static_cast<DocumentValueType>(2), static_cast<DocumentValueType>(1)}},
       "Deserialize error: Type Mismatch: Expected U64 but found String"},
      {"unreadable", DeserializeError{DeserializeError::UnreadableValue{share(IoError::from_kind(IoErrorKind::UnexpectedEof))}},
       "Deserialize error: The value could not be read: unexpected end of file"},
      {"custom", DeserializeError{DeserializeError::Custom{"x"}}, "Deserialize error: x"},
      {"version", DeserializeError{DeserializeError::UnsupportedVersion{3, 2}},
       "Deserialize error: Version 3, Max version supported: 2"},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the row's name
  // tells which one failed.
  for (const auto& c : cases) EXPECT_EQ(c.error.message(), c.text) << c.name;
}

// The kind follows from which error is stored, even when that error holds default values.
TEST(EngineErrorTest, KindIsTheTagOrder) {
  EXPECT_EQ(EngineError(AggregationError{AggregationError::InternalError{}}).kind(), EngineError::Kind::AggregationError);
  EXPECT_EQ(EngineError(IoError::from_kind(IoErrorKind::Other)).kind(), EngineError::Kind::IoError);
  // The plain numbers pin positions in the enum: a new kind placed before these would shift them
  // and fail the test, which a comparison by name would not notice.
  EXPECT_EQ(static_cast<int>(EngineError(Incompatibility{}).kind()), 15);
  EXPECT_EQ(static_cast<int>(EngineError(DeserializeError{}).kind()), 17);
}

TEST(EngineErrorTest, PathsAreEscapedInDebugForms) {
  const EngineError error = OpenReadError::file_does_not_exist("a\"b\\c\td\x01\u00e9");
  EXPECT_EQ(error.message(), "Failed to open file for read: 'FileDoesNotExist(\"a\\\"b\\\\c\\td\\u{1}\u00e9\")'");
}

TEST(EngineErrorTest, LongCorruptionCommentsAreCapped) {
  // Stands for a caller that puts a whole file's content into the comment, here 100,009 bytes with
  // the prefix.
  const std::string whole_file(100'000, 'x');
  const auto text = EngineError::data_corruption("Content: " + whole_file, "meta.json").message();
  // The bound leaves room for the path and the fixed wording, so it does not state the exact cap.
  // The next check makes sure that the cut is announced in the text and not silent.
  EXPECT_LT(text.size(), 2'000u);
  EXPECT_NE(text.find("more bytes)"), std::string::npos);
}

TEST(EngineErrorTest, CopiesShareOneIoErrorReleasedWithTheLast) {
  // A weak pointer observes the IO error without keeping it alive, so it can tell when the last
  // owner has gone.
  std::weak_ptr<const IoError> watch;
  {
    // Holding the errors through unique_ptr lets the test destroy the first one at a chosen moment
    // while its copy lives on.
    auto first = std::make_unique<EngineError>(IoError::from_os(EIO));
    // The error was built from a plain IoError but is stored as a shared one, so that is the type
    // to ask for.
    watch = *first->get_if<SharedIoError>();
    auto second = std::make_unique<EngineError>(*first);
    // After this only the copy holds the IO error. Had copying duplicated it, the watched object
    // would be gone by now.
    first.reset();
    EXPECT_FALSE(watch.expired());
  }
  // The copy went out of scope with the block, so nothing may still own the IO error.
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace orvalin
