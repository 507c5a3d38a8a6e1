// The page's update views in headless Chromium against the real program, with a publisher
// served on loopback by the test: a module downloaded from the no-modules screen and then
// asked about, and "Check now" against a publisher that is not there.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createPrivateKey, sign } from 'node:crypto';
import { chmodSync, copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { buildModule, freePortOtherThan, startProgram } from '../support/program_server.mjs';

const demoFacts = process.env.TOLVARAN_DEMO_FACTS;

// The second-scheme signature of a program copy: Ed25519 by the development key over the
// BLAKE3 digest of the context, the version and the file.
function signProgram(bytes, version) {
  const message = Buffer.concat([Buffer.from(`tolvaran-program-v2\0${version}\0`), bytes]);
  const digest = execFileSync('b3sum', ['--raw'], { input: message });
  const seed = Buffer.from(readFileSync(process.env.TOLVARAN_SIGNING_KEY, 'utf8').trim(), 'hex');
  const pkcs8 = Buffer.concat([Buffer.from('302e020100300506032b657004220420', 'hex'), seed]);
  return sign(null, digest, createPrivateKey({ key: pkcs8, format: 'der', type: 'pkcs8' })).toString('hex');
}

// Serves `routes` (path -> {status, body}) on 127.0.0.1; counts requests per path.
function startPublisher(routes) {
  const requests = {};
  const server = createServer((request, response) => {
    requests[request.url] = (requests[request.url] || 0) + 1;
    const route = routes[request.url];
    response.writeHead(route ? route.status || 200 : 404, { 'Content-Length': route ? route.body.length : 0 });
    response.end(route ? route.body : undefined);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
    const base = `http://127.0.0.1:${server.address().port}`;
    resolve({ base, requests, close: () => server.close() });
  }));
}

let browser;
before(async () => {
  browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
});
after(async () => { await browser?.close(); });

// Asks until the answer shows the state `wanted` looks for, so a program that is handing over its
// port to another copy (refusing or dropping connections meanwhile) and then running its own first
// update check is given time to get there.
async function waitForJson(page, url, wanted, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    let answer;
    try {
      answer = await (await page.request.get(url)).json();
    } catch (error) {
      if (!/ECONNREFUSED|ECONNRESET|socket hang up|Unexpected token|JSON/.test(String(error.message))) throw error;
    }
    if (answer !== undefined && wanted(answer)) return answer;
    if (Date.now() > deadline) throw new Error(`${url} did not reach the state waited for: ${JSON.stringify(answer)}`);
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}

async function withPage(body) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  await context.route(/^(?!http:\/\/127\.0\.0\.1[:/])/, (route) => route.abort());
  try {
    return await body(await context.newPage());
  } finally {
    await context.close();
  }
}

describe('a program without modules and a publisher that lists one', () => {
  let publisher;
  let server;
  let files;
  before(async () => {
    files = mkdtempSync(join(tmpdir(), 'tolvaran-publisher-'));
    buildModule(demoFacts, join(files, 'herbs.qem'));
    const module = readFileSync(join(files, 'herbs.qem'));
    const routes = { '/herbs.qem': { body: module } };
    publisher = await startPublisher(routes);
    routes['/m.json'] = { body: Buffer.from(JSON.stringify({ modules: [{
      slug: 'herbs-and-nutrients', name: 'Herbs and Nutrients', version: '1.0.0', facts: 40,
      size_bytes: module.length, url: `${publisher.base}/herbs.qem` }] })) };
    server = await startProgram({ modules: {}, extraArguments: ['--accept-terms'], prefix: 'tolvaran-updates-',
      updateUrl: `${publisher.base}/m.json` });
  });
  after(() => { server?.stop(); publisher?.close(); rmSync(files, { recursive: true, force: true }); });

  test('the no-modules screen offers the published module, which downloads to 100 % and then answers', async () => {
    await withPage(async (page) => {
      await page.goto(server.base + '/');
      const download = page.locator('#no-modules button[data-action="download"][data-slug="herbs-and-nutrients"]');
      await download.waitFor({ timeout: 30000 });
      assert.match(await page.locator('#no-modules').textContent(), /Herbs and Nutrients/);
      await download.click();
      // Once the module is loaded the page leaves the no-modules screen by itself.
      await page.locator('#no-modules').waitFor({ state: 'detached', timeout: 30000 });
      let updates;
      let entry;
      for (let i = 0; i < 300; i++) {
        updates = await (await page.request.get(server.base + '/api/updates')).json();
        entry = updates.downloads.find((d) => d.slug === 'herbs-and-nutrients');
        if (!['downloading', 'checking', 'loading'].includes(entry.status)) break;
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
      assert.equal(entry.status, 'done');
      assert.equal(entry.received, entry.total);
      assert.deepEqual(updates.modules.available, []);
      assert.equal(publisher.requests['/herbs.qem'], 1);

      const answer = await (await page.request.get(
        server.base + '/api/query?q=' + encodeURIComponent('Does ginger help with nausea?'))).json();
      assert.ok(JSON.stringify(answer).toLowerCase().includes('ginger'));
    });
  });
});

describe('a program whose publisher cannot be reached', () => {
  let server;
  before(async () => {
    const closed = await freePortOtherThan();
    server = await startProgram({ modules: {}, extraArguments: ['--accept-terms'], prefix: 'tolvaran-updates-',
      updateUrl: `http://127.0.0.1:${closed}/m.json` });
  });
  after(() => server?.stop());

  test('"Check now" ends in the reason the list could not be read, and can be asked again', async () => {
    await withPage(async (page) => {
      await page.goto(server.base + '/');
      await page.locator('#modules-btn').click();
      const body = page.locator('#modules-body');
      const reason = 'The list of published modules could not be read. The update server could not be reached (offline?).';
      await page.waitForFunction((text) => document.querySelector('#modules-body').textContent.includes(text), reason,
        { timeout: 30000 });
      const check = page.locator('#check-now');
      await page.waitForFunction(() => !document.querySelector('#check-now').disabled);
      assert.equal(await check.textContent(), 'Check now');
      const before = (await (await page.request.get(server.base + '/api/updates')).json()).checked_at;
      await check.click();
      await page.waitForFunction(() => !document.querySelector('#check-now').disabled, null, { timeout: 30000 });
      assert.match(await body.textContent(), /could not be reached \(offline\?\)/);
      const after = (await (await page.request.get(server.base + '/api/updates')).json());
      assert.equal(after.checking, false);
      assert.ok(after.checked_at >= before);
    });
  });
});

describe('a program with a verified newer copy beside it', () => {
  let publisher;
  let server;
  before(async () => {
    const routes = {};
    publisher = await startPublisher(routes);
    server = await startProgram({ modules: {}, extraArguments: ['--accept-terms'], prefix: 'tolvaran-updates-',
      updateUrl: `${publisher.base}/m.json` });
    // The copy is this same program under a newer version's name, signed for that version.
    const copy = join(server.folder, 'Tolvaran-9.0.0');
    copyFileSync(join(server.folder, 'tolvaran'), copy);
    chmodSync(copy, 0o755);
    const signature = signProgram(readFileSync(copy), '9.0.0');
    writeFileSync(copy + '.sig2', signature);
    routes['/m.json'] = { body: Buffer.from(JSON.stringify({ program: { platforms: { linux: {
      latest: '9.0.0', url: `${publisher.base}/Tolvaran-9.0.0`, signature2: signature } } } })) };
  });
  after(() => { server?.stop(); publisher?.close(); });

  test('"Restart into" switches to the copy, and the page waits for it', async () => {
    await withPage(async (page) => {
      await page.goto(server.base + '/');
      await page.locator('#modules-btn').click();
      await page.locator('#check-now:not([disabled])').click({ timeout: 30000 });
      const notice = page.locator('#notice-text');
      await page.waitForFunction(() => document.querySelector('#notice-text').textContent ===
        'Tolvaran 9.0.0 is ready: restart', null, { timeout: 30000 });
      assert.equal(await notice.textContent(), 'Tolvaran 9.0.0 is ready: restart');
      const restart = page.locator('#restart-program');
      assert.equal(await restart.textContent(), 'Restart into 9.0.0');
      await restart.click();
      // The copy reports the same version as this build, so the page keeps waiting and counts. The
      // window may redraw meanwhile (the copy's own update check shows "Checking…" without the
      // button), so a missing button means "not yet"; the copy shows the button again only once it
      // has hashed the ready copy itself, which takes a while on a busy machine, as the wait below
      // allows for too.
      await page.waitForFunction(
        () => /^Restarting… \d+s$/.test(document.querySelector('#restart-program')?.textContent ?? ''),
        null, { timeout: 90000 });
      // The copy takes over the port once it has started and reports the ready copy once its own
      // first check has run, which takes a while on a busy machine.
      const answer = await waitForJson(page, server.base + '/api/updates', (a) => a.app?.ready === 'Tolvaran-9.0.0', 90000);
      assert.equal(answer.app.ready, 'Tolvaran-9.0.0');
    });
  });
});
