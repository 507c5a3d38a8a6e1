/*
 * Turns a folder of .qem files into one knowledge base. load_modules lists the folder, filters and
 * sorts the paths, opens each file, keeps one module per slug and then builds the relation-word
 * map and display names from the modules kept. Search indexes come afterwards:
 * open_module_search_indexes opens them from a loaded base, and attach_search_indexes moves them
 * in and ties their names to module positions. Path order matters throughout, because ties between
 * equal copies, relation phrases and index names go to whichever comes first.
 */
#include <algorithm>

#include <fmt/format.h>

#include "base/platform/console_lines.h"
#include "base/platform/directory.h"
#include "base/text/printable_text.h"
#include "src/modules/knowledge_base.h"
#include "src/modules/module_names.h"
#include "src/modules/tokenizer.h"
#include "src/search/open_search_indexes.h"

namespace tolvaran {
namespace {

// Paths compared component by component, so separators and "." components do not matter.
std::vector<std::string> path_components(const std::filesystem::path& path) {
  std::vector<std::string> parts;
  for (const auto& part : path.lexically_normal()) {
    // A trailing separator yields an empty last component, so "mods/./a/" and "mods/a" both give
    // {mods, a}.
    if (part.empty() || part == ".") continue;
    parts.push_back(part.native());
  }
  return parts;
}

// Lets a skip entry written with backslashes match a path built with slashes, even where a
// backslash is an ordinary file name character.
std::filesystem::path with_forward_separators(const std::filesystem::path& path) {
  std::string text = path.native();
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
  return path_components(with_forward_separators(a)) == path_components(with_forward_separators(b));
}

bool has_qem_extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // A leading dot starts a hidden name, not an extension, so ".qem" is refused; "a.b.qem" passes
  // on its last dot, and "a.QEM" fails because case counts.
  if (name == ".." || dot == std::string_view::npos || dot == 0) return false;
  return name.substr(dot + 1) == "qem";
}

bool path_order_less(const std::filesystem::path& a, const std::filesystem::path& b) {
  return path_components(a) < path_components(b);  // byte-wise per component, a prefix first
}

bool is_single_token_filler(std::string_view token) {
  static constexpr std::string_view kFillers[] = {"get", "got", "gets", "make", "makes"};
  // The size is in bytes, so one- and two-letter ASCII tokens count as fillers whatever they are.
  return token.size() < 3 || is_stopword(token) || std::find(std::begin(kFillers), std::end(kFillers), token) != std::end(kFillers);
}

KnowledgeBase empty_knowledge_base() { return KnowledgeBase{}; }

// Keeps one module per slug: the higher version, then the later build time, else the first.
std::vector<bool> choose_one_per_slug(const std::vector<ModuleHandle>& modules, std::vector<std::size_t>& winner_of) {
  KeyedTextMap<std::size_t> best;
  std::vector<std::string> slugs;
  for (std::size_t i = 0; i < modules.size(); ++i) {
    slugs.push_back(read_module_slug(*modules[i]));
    // The map holds the position of the best module so far for each slug; a later copy has to beat
    // that one, not the first.
    const auto [found, inserted] = best.try_emplace(slugs.back(), i);
    if (inserted) continue;
    const ModuleVersion current = parse_module_version(*modules[found->second]);
    const ModuleVersion candidate = parse_module_version(*modules[i]);
    // Both comparisons are strict, so a full tie keeps the earlier module. With versions 1.2, 1.3
    // and 1.3 built at the same time, position 1 wins.
    if (version_parts_greater(candidate.parts, current.parts) ||
        (candidate.parts == current.parts && candidate.build_time > current.build_time))
      found->second = i;
  }
  // Winners are final only after the whole first pass, hence a second one. In the example above
  // winner_of is {1, 1, 1} and keep is {false, true, false}.
  std::vector<bool> keep(modules.size());
  winner_of.resize(modules.size());
  for (std::size_t i = 0; i < modules.size(); ++i) {
    winner_of[i] = best.find(slugs[i])->second;
    keep[i] = winner_of[i] == i;
  }
  return keep;
}

}  // namespace

// The lines name module files, whose names may hold control characters.
void report_to_standard_error(std::string_view line) {
  print_console_text(ConsoleStream::error, printable_text(line, true));
}

std::optional<std::filesystem::path> filter_module_entries(const std::filesystem::path& folder,
                                                           const std::vector<std::string>& names, std::size_t& position,
                                                           const std::vector<std::filesystem::path>& skip) {
  while (position < names.size()) {
    // The position moves on before the tests, so refused names are consumed too and repeated calls
    // reach the end.
    const std::string& name = names[position++];
    if (!has_qem_extension(name)) continue;
    std::filesystem::path full = folder / name;
    if (std::any_of(skip.begin(), skip.end(), [&](const auto& s) { return same_path(s, full); })) continue;
    return full;
  }
  return std::nullopt;
}

void index_relation_surfaces(std::uint64_t& max_relation_words, KeyedTextMap<std::string>& relation_words,
                             std::string_view phrase, std::string_view relation_name) {
  const std::vector<std::string> tokens = tokenize(phrase);
  if (tokens.empty()) return;
  // A lone filler such as "get" would be too common a key; inside a longer phrase it stays.
  if (tokens.size() == 1 && is_single_token_filler(tokens[0])) return;
  max_relation_words = std::max<std::uint64_t>(max_relation_words, tokens.size());
  std::string key = tokens[0];
  for (std::size_t i = 1; i < tokens.size(); ++i) (key += ' ') += tokens[i];
  // The first relation to claim a phrase keeps it. Tokens "part" and "of" make the key "part of"
  // and raise the maximum to at least 2.
  relation_words.try_emplace(std::move(key), relation_name);
}

Result<KnowledgeBase> load_modules(const std::filesystem::path& folder, bool tolerate_missing,
                                   const std::vector<std::filesystem::path>& skip, const ModuleKey& key,
                                   const LoadReport& report) {
  const std::string folder_text = folder.string();
  std::vector<std::string> names;
  // When a failed listing is tolerated, names stays empty and the check on paths below returns the
  // empty base.
  if (auto listed = list_directory(folder)) {
    names = std::move(*listed);
  } else if (!tolerate_missing) {
    return fail(fmt::format("read_dir {}: {}", folder_text, listed.error().message));
  }

  std::vector<std::filesystem::path> paths;
  std::size_t position = 0;
  while (auto path = filter_module_entries(folder, names, position, skip)) paths.push_back(std::move(*path));
  if (paths.empty()) {
    if (tolerate_missing) return empty_knowledge_base();
    return fail(fmt::format("no .qem modules found in {}", folder_text));
  }
  // Sorting makes the result independent of the order in which the directory is listed, including
  // which of two equal copies wins.
  std::stable_sort(paths.begin(), paths.end(), path_order_less);

  std::vector<ModuleHandle> opened;
  for (const auto& path : paths) {
    auto module = open_module(path, key);
    if (module) {
      opened.push_back(std::move(*module));
    } else {
      report(fmt::format("skipped: {}\n", module.error().message));
    }
  }
  if (opened.empty()) {
    if (tolerate_missing) return empty_knowledge_base();
    return fail(fmt::format("no usable .qem modules in {}", folder_text));
  }

  std::vector<std::size_t> winner_of;
  const std::vector<bool> keep = choose_one_per_slug(opened, winner_of);
  KnowledgeBase base;
  // Losers are reported before any handle is moved out of opened, since each line also reads the
  // winner through it.
  for (std::size_t i = 0; i < opened.size(); ++i) {
    if (keep[i]) continue;
    const ModuleFile& winner = *opened[winner_of[i]];
    report(fmt::format("skipped: {} is another copy of \"{}\"; using {} (version {})\n", file_name_text(opened[i]->path),
                       read_module_name(*opened[i]), file_name_text(winner.path),
                       winner.version_text.empty() ? "unknown" : winner.version_text));
  }
  for (std::size_t i = 0; i < opened.size(); ++i)
    if (keep[i]) base.modules.push_back(std::move(opened[i]));
  opened.clear();  // losers close here

  std::uint64_t max_words = 1;
  // Names of all modules go in before any surface phrase, so another relation's phrase cannot take
  // over a key that a relation name already gives.
  for (const auto& module : base.modules)
    for (const std::string& name : module->relation_names)
      if (!name.empty()) index_relation_surfaces(max_words, base.relation_words, name, name);
  for (const auto& module : base.modules) {
    // The two lists may differ in length; only relations present in both are read.
    const std::size_t relations = std::min(module->relation_names.size(), module->relation_surfaces.size());
    for (std::size_t r = 0; r < relations; ++r) {
      if (module->relation_names[r].empty()) continue;
      for (const std::string& phrase : module->relation_surfaces[r])
        index_relation_surfaces(max_words, base.relation_words, phrase, module->relation_names[r]);
    }
  }
  // Longer phrases stay in the map; only the published maximum is capped, so 11 becomes 8.
  base.max_relation_words = std::min(max_words, KnowledgeBase::kMaxRelationWords);
  // Filled in module order, so display_names[i] belongs to modules[i].
  for (const auto& module : base.modules) base.display_names.push_back(read_module_name(*module));
  return base;
}

Result<std::unique_ptr<SearchIndexSet>> open_module_search_indexes(const KnowledgeBase& base) {
  std::vector<ModuleIndexSource> sources;
  sources.reserve(base.modules.size());
  for (const ModuleHandle& module : base.modules) sources.push_back({module->path, module->mapping});
  return open_search_indexes(sources);
}

// Positions index base.modules as it stands here, so reordering the modules later would make them
// wrong. A null set leaves the map empty, and an index name that matches no file stem gets no
// position.
KnowledgeBase attach_search_indexes(KnowledgeBase base, std::unique_ptr<SearchIndexSet> indexes) {
  KeyedTextMap<std::uint64_t> positions;
  if (indexes) {
    for (const ModuleSearchIndex& index : indexes->indexes()) {
      for (std::size_t i = 0; i < base.modules.size(); ++i) {
        if (file_stem_text(base.modules[i]->path) == index.name) {
          positions.try_emplace(index.name, i);
          break;
        }
      }
    }
  }
  base.index_positions = std::move(positions);
  // Frees any earlier index set before the new one takes its place.
  base.search_indexes.reset();
  base.search_indexes = std::move(indexes);
  return base;
}

}  // namespace tolvaran
