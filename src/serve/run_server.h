#pragma once
// The local service: the web listener and the API listener, their request threads, the
// start-up banner and the browser, and what happens when the web port is already taken.
#include <string>
#include <vector>

#include "src/modules/knowledge_base.h"
#include "src/render/product_catalogue.h"
#include "src/shell/effective_settings.h"

namespace tolvaran {

// Serves until the listeners stop. Gives the exit code: 0 after serving or when this program
// is already running on the web port, 1 when the ports clash or another program holds the
// web port.
int run_server(KnowledgeBase base, const ProductCatalogue& catalogue, const ServeConfig& config,
               EffectiveSettings startup_settings, std::vector<std::string> program_arguments);

// "host:port", with an IPv6 host in brackets.
std::string bind_address(std::string_view host, std::uint16_t port);
// The host a browser or a probe on this computer should use: 127.0.0.1 for a wildcard bind.
std::string local_host_for(std::string_view host);

}  // namespace tolvaran
