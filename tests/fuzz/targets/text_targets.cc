// Texts that reach the program from its users: config.md and the chat completion body.
#include "src/modules/knowledge_base.h"
#include "src/render/product_catalogue.h"
#include "src/serve/chat_completions.h"
#include "src/shell/config_line.h"
#include "src/shell/settings.h"
#include "tests/fuzz/fuzz_targets.h"

namespace tolvaran::fuzz {

void fuzz_config_md(std::span<const std::uint8_t> data) {
  const std::string_view text = as_text(data);
  (void)read_config_text(text);
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    (void)parse_config_md(text.substr(start, end - start));
    start = end + 1;
  }
}

void fuzz_chat_body(std::span<const std::uint8_t> data) {
  const auto body = parse_chat_body(as_text(data));
  if (!body) return;
  for (const bool endpoint_json : {false, true}) {
    (void)read_chat_request(*body, endpoint_json);
    (void)chat_json_mode(*body, endpoint_json);
  }
  (void)last_user_message(*body);
  // The whole answer path over an empty module set: the question, the rendering and the reply.
  static const KnowledgeBase empty_base;
  (void)handle_chat_completions(empty_base, built_in_product_catalogue(), *body, 8080, true, true);
}

}  // namespace tolvaran::fuzz
