#include "bench/engine/peers/xapian_peer.h"

#include <xapian.h>

#include <fmt/format.h>

namespace tolvaran::bench {
namespace {

// Xapian reports failures as exceptions; they stop here and become error values.
template <class Body>
auto guarded(std::string_view what, Body&& body) -> Result<decltype(body())> {
  try {
    return body();
  } catch (const Xapian::Error& error) {
    return fail(fmt::format("Xapian, {}: {}", what, error.get_description()));
  } catch (const std::exception& error) {
    return fail(fmt::format("Xapian, {}: {}", what, error.what()));
  }
}

class XapianPeer final : public SearchArm {
 public:
  explicit XapianPeer(const std::filesystem::path& folder)
      : database_(folder.string()), enquire_(database_), stemmer_("english") {
    // BM25Weight(k1, k2, k3, b, min_normlen). k2 and k3 keep their defaults; min_normlen is
    // set to 0, as plain BM25 has no floor under a document's normalised length (Xapian's
    // default of 0.5 scores every gloss shorter than half the average as if it were that long).
    enquire_.set_weighting_scheme(Xapian::BM25Weight(1.2, 0.0, 1.0, 0.75, 0.0));
    parser_.set_database(database_);
    parser_.set_stemmer(stemmer_);
    parser_.set_stemming_strategy(Xapian::QueryParser::STEM_ALL);
    parser_.set_default_op(Xapian::Query::OP_OR);
  }

  std::string name() const override { return "xapian"; }
  std::string settings() const override {
    return fmt::format(
        "Xapian {}, BM25 k1=1.2 k2=0 k3=1 b=0.75 min_normlen=0, English stemmer on every term, no stop words, OR",
        Xapian::version_string());
  }

  Result<std::vector<ScoredId>> search(std::string_view text, std::size_t k) override {
    return guarded("search", [&] {
      enquire_.set_query(parser_.parse_query(std::string(text), 0));
      const Xapian::MSet hits = enquire_.get_mset(0, static_cast<Xapian::doccount>(k));
      std::vector<ScoredId> ids;
      ids.reserve(hits.size());
      for (auto hit = hits.begin(); hit != hits.end(); ++hit) ids.push_back({*hit, hit.get_weight()});
      return ids;
    });
  }

 private:
  Xapian::Database database_;
  Xapian::Enquire enquire_;
  Xapian::Stem stemmer_;
  Xapian::QueryParser parser_;
};

}  // namespace

Result<std::unique_ptr<SearchArm>> build_xapian_peer(const std::vector<std::string>& glosses,
                                                     const std::filesystem::path& folder) {
  if (std::filesystem::exists(folder)) return fail(fmt::format("{}: already exists", folder.string()));
  auto built = guarded("indexing", [&] {
    Xapian::WritableDatabase database(folder.string(), Xapian::DB_CREATE);
    Xapian::TermGenerator terms;
    terms.set_stemmer(Xapian::Stem("english"));
    terms.set_stemming_strategy(Xapian::TermGenerator::STEM_ALL);
    for (const std::string& gloss : glosses) {
      Xapian::Document document;
      terms.set_document(document);
      terms.index_text_without_positions(gloss);
      database.add_document(document);  // ids 1, 2, … in order
    }
    database.commit();
    return true;
  });
  if (!built) return std::unexpected(built.error());
  return guarded("opening", [&] { return std::unique_ptr<SearchArm>(std::make_unique<XapianPeer>(folder)); });
}

}  // namespace tolvaran::bench
