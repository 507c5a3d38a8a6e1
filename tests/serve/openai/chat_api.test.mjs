// The chat API as a user's OpenAI client sees it: the real program on free loopback ports,
// asked through the official client library.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import OpenAI from 'openai';
import { startProgram } from '../../support/program_server.mjs';

let server, client, apiPort;

before(async () => {
  server = await startProgram({
    modules: { 'herbs-and-nutrients.qem': process.env.TOLVARAN_DEMO_FACTS },
    extraArguments: ['--accept-terms'],
    prefix: 'tolvaran-openai-',
  });
  apiPort = server.apiPort;
  client = new OpenAI({ apiKey: 'any non-empty string', baseURL: `http://127.0.0.1:${apiPort}/v1`, maxRetries: 0 });
});

after(() => server?.stop());

test('lists the one model', async () => {
  const models = [];
  for await (const model of client.models.list()) models.push(model);
  assert.deepEqual(models, [{ id: 'qea-knowledge-base', object: 'model', created: 0, owned_by: 'local' }]);
});

test('answers a completion with citations in JSON mode by default', async () => {
  const completion = await client.chat.completions.create({
    model: 'qea-knowledge-base',
    messages: [{ role: 'system', content: 'Be brief.' }, { role: 'user', content: 'What are the benefits of ginger?' }],
  });
  assert.equal(completion.id, 'chatcmpl-qea');
  assert.equal(completion.object, 'chat.completion');
  assert.equal(completion.choices.length, 1);
  assert.equal(completion.choices[0].finish_reason, 'stop');
  const document = JSON.parse(completion.choices[0].message.content);
  assert.equal(document.question, 'What are the benefits of ginger?');
  assert.equal(document.found, true);
  assert.ok(document.facts.length > 0);
  assert.ok(document.notes.startsWith('The information presented here'));
  assert.equal(completion.usage.prompt_tokens, 6);
  assert.equal(completion.usage.total_tokens, completion.usage.prompt_tokens + completion.usage.completion_tokens);
  assert.ok(Array.isArray(completion.sources) && completion.sources.length > 0);
});

test('answers in plain text when the request asks for text', async () => {
  const completion = await client.chat.completions.create({
    model: '',
    response_format: { type: 'text' },
    messages: [{ role: 'user', content: [{ type: 'text', text: 'What are the benefits' }, 'of ginger?'] }],
  });
  const content = completion.choices[0].message.content;
  assert.equal(completion.model, '');
  assert.match(content, /^Based on \d+ stored fact\(s\):\n\n/);
  assert.match(content, /--- supporting facts \(numbers match the \[n\] citations above\) ---/);
  assert.ok(content.endsWith('real-world outcomes.'));
});

test('streams the answer chunk by chunk to the end', async () => {
  const stream = await client.chat.completions.create({
    model: 'qea-knowledge-base',
    stream: true,
    response_format: { type: 'text' },
    messages: [{ role: 'user', content: 'What is ginger?' }],
  });
  const chunks = [];
  for await (const chunk of stream) chunks.push(chunk);
  assert.equal(chunks.length, 3);
  assert.deepEqual(chunks[0].choices[0].delta, { role: 'assistant' });
  assert.ok(chunks[1].choices[0].delta.content.length > 0);
  assert.equal(chunks[2].choices[0].finish_reason, 'stop');
  assert.ok(chunks[2].usage.completion_tokens > 0);
  for (const chunk of chunks) assert.equal(chunk.object, 'chat.completion.chunk');
});

test('refuses requests without a user message as the client reports errors', async () => {
  await assert.rejects(
    client.chat.completions.create({ model: 'x', messages: [{ role: 'user', content: '   ' }] }),
    (error) => error instanceof OpenAI.BadRequestError && error.status === 400 &&
      error.message.includes('no user message found'));
  await assert.rejects(
    client.chat.completions.create({ model: 'x', messages: [{ role: 'User', content: 'What is ginger?' }] }),
    (error) => error.status === 400);
});

test('refuses bodies that are not JSON or too large', async () => {
  const url = `http://127.0.0.1:${apiPort}/v1/chat/completions`;
  const bad = await fetch(url, { method: 'POST', body: '{"messages": [' });
  assert.equal(bad.status, 400);
  assert.match((await bad.json()).error.message, /^bad json: /);
  const large = await fetch(url, { method: 'POST', body: 'x'.repeat(4_194_305) });
  assert.equal(large.status, 413);
  assert.deepEqual(await large.json(), { error: { message: 'the request is too large (4 MB at most)' } });
});
