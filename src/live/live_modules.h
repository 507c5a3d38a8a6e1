#pragma once
// The live module set that the service answers from and the module installs and re-checks
// replace: the folder and key it is loaded with, the handle requests copy, and the files a
// reload leaves out.
#include <filesystem>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "src/modules/knowledge_base.h"

namespace tolvaran {

struct LiveModules {
  std::filesystem::path modules_dir;
  ModuleKey module_key;  // for reloads; never printed

  // A request copies the handle under the read lock and answers from that copy; a reload
  // puts a new handle in under the write lock and frees the old set (caches, mappings, the
  // search pool's threads: milliseconds) only after releasing it.
  mutable std::shared_mutex knowledge_lock;
  std::shared_ptr<const KnowledgeBase> knowledge;

  // Held by a module reload for its whole duration; lists module files to leave out.
  std::mutex reload_skip_lock;
  std::vector<std::filesystem::path> reload_skip;

  std::shared_ptr<const KnowledgeBase> snapshot() const {
    std::shared_lock lock(knowledge_lock);
    return knowledge;
  }
  void replace_knowledge(std::shared_ptr<const KnowledgeBase> next) {
    {
      std::unique_lock lock(knowledge_lock);
      knowledge.swap(next);
    }
    next.reset();  // the old set, unless a request still answers from it
  }
};

}  // namespace tolvaran
