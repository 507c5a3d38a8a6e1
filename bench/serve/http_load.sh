#!/usr/bin/env bash
# Load on the running service with wrk: GET /api/query over rotating questions on the WordNet
# module, and GET /v1/models (no answering: the transport and routing alone), each with
# 4 threads and 64 connections on loopback for 30 seconds. Run by scripts/bench.
set -euo pipefail
program=$1   # the release build of tolvaran, with wordnet.qem beside it
seconds=${2:-30}
web_port=18480
api_port=18481

folder=$(mktemp -d)
trap 'kill "$server" 2>/dev/null || true; rm -rf "$folder"' EXIT
cp "$program" "$folder/tolvaran"
ln -s "$(realpath "$(dirname "$program")/wordnet.qem")" "$folder/wordnet.qem"
TOLVARAN_NO_HANDOFF=1 "$folder/tolvaran" --no-open --accept-terms --no-update-check \
  --port "$web_port" --api-port "$api_port" >"$folder/server.out" 2>&1 &
server=$!
for _ in $(seq 1 200); do
  curl -s -o /dev/null "http://127.0.0.1:$web_port/v1/models" && break
  sleep 0.1
done

cat >"$folder/questions.lua" <<'LUA'
local questions = {"What+is+a+dog%3F", "What+are+the+parts+of+a+tree%3F", "What+is+the+opposite+of+hot%3F",
  "What+is+tea%3F", "Tell+me+about+iron", "What+is+a+violin%3F", "What+is+ginger%3F", "What+causes+rain%3F"}
local i = 0
request = function()
  i = i + 1
  return wrk.format("GET", "/api/query?q=" .. questions[(i % #questions) + 1])
end
LUA

echo "== GET /api/query (WordNet, rotating questions)"
wrk -t4 -c64 -d"${seconds}s" --latency -s "$folder/questions.lua" "http://127.0.0.1:$web_port" | grep -v "^  Thread"
echo "== GET /v1/models (transport and routing alone)"
wrk -t4 -c64 -d"${seconds}s" --latency "http://127.0.0.1:$web_port/v1/models" | grep -v "^  Thread"
echo "== GET /v1/models, one connection (the round trip of one request)"
wrk -t1 -c1 -d10s --latency "http://127.0.0.1:$web_port/v1/models" | grep -v "^  Thread"
echo "== streamed chat completion, one connection: time to the first byte and to the whole reply"
body='{"stream":true,"response_format":{"type":"text"},"messages":[{"role":"user","content":"What is a dog?"}]}'
for _ in 1 2 3; do
  curl -s -o /dev/null -w "  first byte %{time_starttransfer}s, whole reply %{time_total}s\n" \
    -H "Content-Type: application/json" -d "$body" "http://127.0.0.1:$api_port/v1/chat/completions"
done
