// The service's own cost around answering: the GET /api/query and streamed chat completion
// handlers (reading the request, answering, rendering, JSON), against answer_question alone on the same questions, on the
// WordNet module (TOLVARAN_BENCH_MODULES names its folder; scripts/bench builds it) or else
// the demo module. The difference is what routing, rendering and JSON add per request.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "src/answer/answer_question.h"
#include "src/modules/knowledge_base.h"
#include "src/render/product_catalogue.h"
#include "src/serve/app_state.h"
#include "src/serve/chat_answer.h"
#include "src/serve/chat_completions.h"
#include "src/serve/query_route.h"

namespace tolvaran::bench {
namespace {

const std::vector<std::string> kQuestions = {
    "What is a dog?", "What are the parts of a tree?", "What is the opposite of hot?", "What is tea?",
    "Tell me about iron", "What is a violin?", "What is ginger?", "What causes rain?"};

std::string encoded(std::string_view question) {
  std::string out;
  for (char c : question) {
    if (c == ' ') out += '+';
    else if (c == '?') out += "%3F";
    else out += c;
  }
  return out;
}

std::shared_ptr<AppState> make_state() {
  const char* folder = std::getenv("TOLVARAN_BENCH_MODULES");
  const std::filesystem::path modules = folder ? folder : TOLVARAN_SOURCE_DIR "/build/release/src";
  auto state = std::make_shared<AppState>();
  state->product_catalogue = &built_in_product_catalogue();
  state->updates = std::make_shared<UpdateState>("", "", UpdateSwitches{}, std::vector<InstalledModule>{});
  state->knowledge = std::make_shared<const KnowledgeBase>(
      load_modules(modules, false, {}, default_module_key(), [](std::string_view) {}).value());
  state->terms_accepted = true;
  state->web_port = 8080;
  return state;
}

const std::shared_ptr<AppState>& shared_state() {
  static const std::shared_ptr<AppState> state = make_state();
  return state;
}

void BM_AnswerQuestionOnly(benchmark::State& state) {
  const auto& app = shared_state();
  const std::size_t related = static_cast<std::size_t>(state.range(0));
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(answer_question(*app->knowledge, kQuestions[i++ % kQuestions.size()], 12, related));
}

void BM_QueryRoute(benchmark::State& state) {
  const auto& app = shared_state();
  std::vector<std::string> targets;
  for (const auto& q : kQuestions) targets.push_back("/api/query?q=" + encoded(q));
  std::size_t i = 0;
  for (auto _ : state) {
    const std::optional<std::string> question = read_query_question(targets[i++ % targets.size()]);
    benchmark::DoNotOptimize(build_query_json(*app->knowledge, *app->product_catalogue, *question, true));
  }
}

void BM_ChatStreamRoute(benchmark::State& state) {
  const auto& app = shared_state();
  std::vector<std::string> bodies;
  for (const auto& q : kQuestions)
    bodies.push_back(R"({"stream":true,"messages":[{"role":"user","content":")" + q + R"("}]})");
  std::size_t i = 0;
  for (auto _ : state) {
    const auto body = parse_chat_body(bodies[i++ % bodies.size()]);
    benchmark::DoNotOptimize(handle_chat_completions(*app->knowledge, *app->product_catalogue, *body, 8080, true, false));
  }
}

// The service's own work on an answer already given: the page's answer document written as
// JSON, and the chat reply rendered and written as a stream.
void BM_AnswerDocumentOnly(benchmark::State& state) {
  const auto& app = shared_state();
  std::vector<Answer> answers;
  for (const auto& q : kQuestions) answers.push_back(answer_question(*app->knowledge, q, 12, 5).value());
  std::size_t i = 0;
  for (auto _ : state) {
    const std::size_t k = i++ % kQuestions.size();
    benchmark::DoNotOptimize(answer_document_text(kQuestions[k], answers[k], *app->product_catalogue, true));
  }
}

void BM_ChatReplyOnly(benchmark::State& state) {
  const auto& app = shared_state();
  std::vector<Answer> answers;
  for (const auto& q : kQuestions) answers.push_back(answer_question(*app->knowledge, q, 12, 0).value());
  std::size_t i = 0;
  for (auto _ : state) {
    const std::size_t k = i++ % kQuestions.size();
    const Answer& answer = answers[k];
    const ChatAnswer chat = render_chat_answer(kQuestions[k], answer.supporting_facts, answer.matched,
                                               answer.concept_map, answer.summary, 8080, *app->product_catalogue);
    const ChatRequest request{.question = kQuestions[k], .model = "qea-knowledge-base", .json_mode = false, .stream = true};
    benchmark::DoNotOptimize(build_chat_reply(request, chat, true));
  }
}

BENCHMARK(BM_AnswerDocumentOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChatReplyOnly)->Unit(benchmark::kMicrosecond);

// Argument: related questions asked for (5 by the query route, 0 by the chat route).
BENCHMARK(BM_AnswerQuestionOnly)->Arg(5)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QueryRoute)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChatStreamRoute)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tolvaran::bench

BENCHMARK_MAIN();
