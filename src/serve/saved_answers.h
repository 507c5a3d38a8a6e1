#pragma once
// Saved answers: POST "/api/save" answers the question anew and writes a self-contained plain
// text copy of the answer into the "Saved Answers" folder beside the configuration file. Each
// save creates a new file; nothing is ever overwritten.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "src/modules/knowledge_base.h"
#include "src/serve/http/http_message.h"
#include "src/serve/json_response.h"

namespace tolvaran {

// The product's web address, written after "Source: " in every saved answer.
inline constexpr std::string_view kProductWebAddress = "tolvaran.example.org";
inline constexpr std::string_view kSavedAnswersFolderName = "Saved Answers";
inline constexpr std::size_t kMaxSavedQuestionBytes = 2000;
// Characters of the page's "when" text that are kept, after filtering.
inline constexpr std::size_t kMaxSavedWhenCharacters = 48;

// The request arm after the route's gates: `body` is the parsed request body, or null when it
// could not be read or was not JSON. 200 {"saved","file","folder","path"}; 400 and 500 with the
// flat error body.
HttpResponse handle_save_request(const KnowledgeBase& kb, const Json* body,
                                 const std::filesystem::path& config_file);

// Answers `question` and writes the copy into a new file of `folder` (created when missing),
// named after the question; `when` is the time to write (today's UTC date when blank). Gives
// the new file's path. A file whose writing fails is removed again.
Result<std::filesystem::path> save_answer(const KnowledgeBase& kb, std::string_view question, std::string_view when,
                                          const std::filesystem::path& folder);

// The embedding, override and isolate controls (U+202A-U+202E, U+2066-U+2069).
bool is_bidirectional_control(char32_t c);
// `text` (UTF-8) without them; other characters stay as they are.
std::string without_bidirectional_controls(std::string_view text);

// The file name stem for a question: at most 8 of its lower-cased non-stop words joined by
// "-" within 70 bytes, "answer" when none fits, and never a reserved device name.
std::string saved_answer_file_stem(std::string_view question);

}  // namespace tolvaran
