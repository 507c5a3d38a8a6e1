#pragma once
// The state that both listeners' request threads share for the life of the server: the live
// knowledge base, the settings that change at run time and the update state.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "src/modules/knowledge_base.h"
#include "src/render/product_catalogue.h"
#include "src/shell/effective_settings.h"
#include "src/updates/update_state.h"

namespace tolvaran {

struct AppState {
  std::filesystem::path modules_dir;
  std::string host;
  std::filesystem::path config_file;
  const ProductCatalogue* product_catalogue = nullptr;  // read-only, lives as long as the program
  std::shared_ptr<UpdateState> updates;
  ModuleKey module_key;  // for reloads; never printed

  // The live module set. A request copies the handle under the read lock and answers from
  // that copy; a reload puts a new handle in under the write lock.
  mutable std::shared_mutex knowledge_lock;
  std::shared_ptr<const KnowledgeBase> knowledge;

  // Held by a module reload for its whole duration; lists module files to leave out.
  std::mutex reload_skip_lock;
  std::vector<std::filesystem::path> reload_skip;

  bool api_running = false;
  std::uint16_t api_bound_port = 0;
  std::uint16_t web_port = 0;
  std::atomic<std::uint16_t> api_port{0};
  bool show_products = true;
  std::atomic<bool> endpoint_note{true};
  std::atomic<bool> endpoint_json{true};
  std::atomic<bool> terms_accepted{false};
  std::atomic<bool> api_enabled{true};

  // What config.md and the command line gave at start, so that a settings save can leave
  // one-run command-line overrides out of config.md.
  EffectiveSettings startup_settings;
  // The program's own command line, program path first, for the restart into a newer copy.
  std::vector<std::string> program_arguments;

  std::shared_ptr<const KnowledgeBase> snapshot() const {
    std::shared_lock lock(knowledge_lock);
    return knowledge;
  }
  void replace_knowledge(std::shared_ptr<const KnowledgeBase> next) {
    std::unique_lock lock(knowledge_lock);
    knowledge = std::move(next);
  }
};

}  // namespace tolvaran
