#pragma once
// The state that both listeners' request threads share for the life of the server: the live
// module set (LiveModules, which the update threads replace too), the settings that change at
// run time and the update state.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "src/live/live_modules.h"
#include "src/render/product_catalogue.h"
#include "src/shell/effective_settings.h"
#include "src/updates/update_state.h"

namespace tolvaran {

struct AppState : LiveModules {
  std::string host;
  std::filesystem::path config_file;
  const ProductCatalogue* product_catalogue = nullptr;  // read-only, lives as long as the program
  std::shared_ptr<UpdateState> updates;

  bool api_running = false;
  std::uint16_t api_bound_port = 0;
  std::uint16_t web_port = 0;
  std::atomic<std::uint16_t> api_port{0};
  bool show_products = true;
  std::atomic<bool> endpoint_note{true};
  std::atomic<bool> endpoint_json{true};
  std::atomic<bool> terms_accepted{false};
  std::atomic<bool> api_enabled{true};
  // Held by a settings change across reading the values it keeps, storing and saving them,
  // so that two changes at once cannot write back each other's older values.
  std::mutex settings_change;

  // What config.md and the command line gave at start, so that a settings save can leave
  // one-run command-line overrides out of config.md.
  EffectiveSettings startup_settings;
  // The program's own command line, program path first, for the restart into a newer copy.
  std::vector<std::string> program_arguments;
};

}  // namespace tolvaran
