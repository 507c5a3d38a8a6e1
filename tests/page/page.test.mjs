// The browser page as a user sees it: the real program on free loopback ports, its page driven
// in headless Chromium. Screenshots of the answer view go to TOLVARAN_SCREENSHOTS (or a temporary
// folder) and the speed figures are printed, for reading rather than for asserting tight bounds.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, readFileSync, existsSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { freePortOtherThan, startProgram as startProgramCopy } from '../support/program_server.mjs';

const demoFacts = process.env.TOLVARAN_DEMO_FACTS;
const markupFacts = process.env.TOLVARAN_MARKUP_FACTS;
const mapFacts = process.env.TOLVARAN_MAP_FACTS;

const GINGER = 'Does ginger help with nausea?';
const WORMWOOD = 'What is wormwood used for?';
const TOMATO = 'Is a tomato a fruit?';
const CHAMOMILE = 'Is chamomile tea good for anxiety?';
const LONG_NAME = 'pneumonoultramicroscopicsilicovolcanoconiosis';
const PHONE = { width: 390, height: 844 };
const DESKTOP = { width: 1280, height: 800 };
const LIGHT_BACKGROUND = 'rgb(238, 241, 230)';
const DARK_BACKGROUND = 'rgb(0, 0, 0)';

// A copy of the program with the demo module and the markup module.
function startProgram({ acceptTerms }) {
  return startProgramCopy({
    modules: { 'herbs-and-nutrients.qem': demoFacts, 'markup-test.qem': markupFacts },
    extraArguments: acceptTerms ? ['--accept-terms'] : [],
    prefix: 'tolvaran-page-',
  });
}

function askAddress(server, question) {
  return `${server.base}/?q=${encodeURIComponent(question)}`;
}

// Resolves once the answer column shows a rendered answer to `question`.
async function answerShown(page, question) {
  await page.locator('#answer[data-state="answer"]').waitFor();
  await page.waitForFunction((q) => document.querySelector('#answer-question')?.textContent === q, question);
}

let browser;
let screenshots;

before(async () => {
  browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  screenshots = process.env.TOLVARAN_SCREENSHOTS || mkdtempSync(join(tmpdir(), 'tolvaran-page-shots-'));
  mkdirSync(screenshots, { recursive: true });
});

after(async () => {
  await browser?.close();
});

// A fresh browser profile per test: no theme, no session keys carried over.
async function withPage(options, body) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, ...options });
  // Links point at the shops' servers: the tests stay on this computer.
  await context.route(/^(?!http:\/\/127\.0\.0\.1[:/])/, (route) => route.abort());
  try {
    const page = await context.newPage();
    return await body(page, context);
  } finally {
    await context.close();
  }
}

describe('before the terms are agreed to', () => {
  let server;
  before(async () => { server = await startProgram({ acceptTerms: false }); });
  after(() => server?.stop());

  test('a question opens the gate, which stays open until "I agree", then questions are answered', async () => {
    await withPage({}, async (page) => {
      await page.goto(askAddress(server, GINGER));
      await page.locator('#answer[data-state="terms"]').waitFor();
      assert.equal(await page.locator('#terms-note').textContent(),
        'Tolvaran answers questions once you have agreed to its terms of use.');
      const terms = page.locator('#terms-window');
      await page.locator('#terms-window[open][data-mode="gate"]').waitFor();
      assert.equal(await page.locator('#terms-close').isVisible(), false);

      await page.keyboard.press('Escape');
      await page.mouse.click(5, 5);
      assert.equal(await terms.evaluate((w) => w.open), true, 'the gate cannot be dismissed');
      assert.doesNotMatch(server.configText(), /terms_accepted/);

      await page.locator('#terms-agree').click();
      await page.waitForURL(`${server.base}/`);
      await answerShown(page, 'What are the benefits of curcumin?');
      assert.equal(await terms.evaluate((w) => w.open), false);
      assert.match(server.configText(), /terms_accepted\s*[:=]\s*\S+/);
    });
  });
});

describe('with the terms agreed to', () => {
  let server;
  before(async () => { server = await startProgram({ acceptTerms: true }); });
  after(() => server?.stop());

  test('the page is small and quick to draw an answer', async () => {
    const response = await fetch(`${server.base}/`);
    const html = Buffer.from(await response.arrayBuffer());
    const pageTag = /const PAGE_BUILD = "([0-9a-f]{12})"/.exec(html.toString('utf8'))?.[1];
    assert.ok(pageTag, 'the server writes its page tag into the page');
    const answer = await (await fetch(`${server.base}/api/query?q=${encodeURIComponent(GINGER)}`)).json();
    assert.equal(answer.build, pageTag);
    console.log(`page size: ${html.length} bytes (${(html.length / 1024).toFixed(1)} KB)`);
    assert.ok(html.length < 200 * 1024);

    await withPage({}, async (page) => {
      // Notes when an answer lands in the column and the frame after it, for every answer.
      await page.addInitScript(() => {
        window.__rendered = [];
        let noted = false;
        new MutationObserver(() => {
          const column = document.getElementById('answer');
          if (!column || column.dataset.state !== 'answer') { noted = false; return; }
          if (noted) return;
          noted = true;
          const entry = { q: document.getElementById('answer-question')?.textContent, at: performance.now() };
          window.__rendered.push(entry);
          requestAnimationFrame(() => { entry.framed = performance.now(); });
        }).observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ['data-state'] });
      });
      await page.goto(`${server.base}/`);
      await answerShown(page, 'What are the benefits of curcumin?');
      const paints = await page.evaluate(() =>
        Object.fromEntries(performance.getEntriesByType('paint').map((entry) => [entry.name, entry.startTime])));
      console.log(`first paint: ${paints['first-paint']?.toFixed(1)} ms, ` +
        `first contentful paint: ${paints['first-contentful-paint']?.toFixed(1)} ms`);
      assert.ok(paints['first-contentful-paint'] < 3000);

      await page.locator('#question').fill(GINGER);
      await page.locator('#ask-btn').click();
      await answerShown(page, GINGER);
      await page.waitForFunction(() => window.__rendered.at(-1).framed !== undefined);
      const timing = await page.evaluate((q) => {
        const arrived = performance.getEntriesByType('resource')
          .filter((entry) => entry.name.includes('/api/query?q=' + encodeURIComponent(q))).at(-1).responseEnd;
        const shown = window.__rendered.filter((entry) => entry.q === q).at(-1);
        return { rendered: shown.at - arrived, framed: shown.framed - arrived };
      }, GINGER);
      console.log(`answer rendered ${timing.rendered.toFixed(1)} ms after its JSON arrived ` +
        `(next frame at ${timing.framed.toFixed(1)} ms)`);
      assert.ok(timing.rendered >= 0 && timing.rendered < 1000);
    });
  });

  test('an answer shows its summary, cited lines, sources, products and related questions; a map node asks about itself', async () => {
    const answer = await (await fetch(`${server.base}/api/query?q=${encodeURIComponent(GINGER)}`)).json();
    assert.ok(answer.summary && answer.written.length && answer.followups.length && answer.products.length,
      'the question is one that the demo module answers in full');
    await withPage({}, async (page) => {
      await page.goto(askAddress(server, GINGER));
      await answerShown(page, GINGER);
      assert.equal(await page.title(), `${GINGER} - Tolvaran`);
      assert.match(await page.locator('#answer-meta').textContent(),
        new RegExp(`^${answer.facts.length} statements from ${answer.documents} sources · answered in (under 1|\\d+) ms$`));

      const written = page.locator('#answer-summary [data-role="written-summary"]');
      assert.equal(await written.locator('h3').textContent(), answer.written[0].title);
      assert.equal(await written.locator('p').textContent(), answer.written[0].sentences.map((s) => s.text).join(' '));
      assert.equal(await page.locator('#summary').textContent(), answer.summary);

      const lines = answer.sections.flatMap((section) => section.lines);
      const shown = page.locator('#answer-sections li.fact-line');
      assert.deepEqual(await shown.locator('p.text').allTextContents(), lines.map((line) => line.text));
      assert.equal(await shown.last().getAttribute('id'), `fact-${lines.length}`);
      const firstDocument = answer.facts[lines[0].facts[0]].documents[0];
      const firstSource = shown.first().locator('.sources');
      assert.equal(await firstSource.locator('.doc-title').first().textContent(), firstDocument.title);
      assert.equal(await firstSource.locator('a.source-link').first().getAttribute('href'), firstDocument.url);

      assert.deepEqual(await page.locator('#related-questions button.followup').allTextContents(), answer.followups);
      assert.equal(await page.locator('#products a.product').first().getAttribute('href'), answer.products[0].url);

      const followup = answer.followups[0];
      await page.locator('#related-questions button.followup').first().click();
      await answerShown(page, followup);
      assert.equal(new URL(page.url()).searchParams.get('q'), followup);
      await page.goBack();
      await answerShown(page, GINGER);

      const node = page.locator('#map-svg g.map-node[data-kind="topic"]').first();
      const name = await node.getAttribute('data-name');
      await node.locator('circle').click();
      await answerShown(page, name);
      assert.equal(await page.locator('#question').inputValue(), name);
      assert.equal(new URL(page.url()).searchParams.get('q'), name);
    });
  });

  test('product pictures come from the program itself; one that cannot load is hidden, not a broken box', async () => {
    await withPage({}, async (page) => {
      const elsewhere = [];
      page.on('request', (request) => { if (!request.url().startsWith(server.base)) elsewhere.push(request.url()); });
      await page.goto(askAddress(server, GINGER));
      await answerShown(page, GINGER);
      await page.locator('#products').scrollIntoViewIfNeeded();
      const pictures = page.locator('#products a.product img');
      assert.ok(await pictures.count() > 0, 'the answer has products with pictures');
      await page.waitForFunction(() => [...document.querySelectorAll('#products a.product img')]
        .every((img) => img.complete && img.naturalWidth > 0));
      for (const src of await pictures.evaluateAll((images) => images.map((img) => img.src)))
        assert.match(src, new RegExp(`^${server.base}/cover/[0-9a-f]{32}\\.jpg$`));
      assert.deepEqual(elsewhere, []);
    });
    await withPage({}, async (page, context) => {
      await context.route(/\/cover\//, (route) => route.abort());
      await page.goto(askAddress(server, GINGER));
      await answerShown(page, GINGER);
      await page.locator('#products').scrollIntoViewIfNeeded();
      const pictures = page.locator('#products a.product img');
      assert.ok(await pictures.count() > 0, 'the answer has products with pictures');
      await page.waitForFunction(() => [...document.querySelectorAll('#products a.product img')].every((img) => img.hidden));
      assert.equal(await pictures.first().isVisible(), false);
      assert.ok(await page.locator('#products a.product .ptitle').first().isVisible());
    });
  });

  test('a page of another site cannot show the page in a frame', async () => {
    const framer = createServer((request, response) => {
      response.setHeader('Content-Type', 'text/html');
      response.end(`<!doctype html><iframe id="framed" src="${server.base}/" width="800" height="600"></iframe>`);
    });
    await new Promise((resolve) => framer.listen(0, '127.0.0.1', resolve));
    try {
      await withPage({}, async (page) => {
        const framed = page.waitForEvent('response', (response) => response.url() === `${server.base}/`);
        await page.goto(`http://127.0.0.1:${framer.address().port}/`);
        const response = await framed;
        assert.equal(response.headers()['x-frame-options'], 'DENY');
        assert.equal(response.headers()['content-security-policy'], "frame-ancestors 'none'");
        assert.equal(response.headers()['x-content-type-options'], 'nosniff');
        // The browser puts its own error page in the frame in place of the refused one.
        await page.waitForFunction(() => document.getElementById('framed') !== null);
        const frame = page.frames().find((f) => f !== page.mainFrame());
        assert.ok(frame, 'the frame exists');
        for (let i = 0; i < 50 && !frame.url().startsWith('chrome-error:'); i++) await page.waitForTimeout(100);
        assert.match(frame.url(), /^chrome-error:/);
        const question = await frame.evaluate(() => document.getElementById('question') !== null).catch(() => false);
        assert.equal(question, false, 'the page did not load inside the frame');
      });
    } finally {
      framer.close();
    }
  });

  test('saving an answer says where the file went, and the file is there', async () => {
    await withPage({}, async (page) => {
      await page.goto(askAddress(server, GINGER));
      await answerShown(page, GINGER);
      await page.locator('#save-answer').click();
      const status = page.locator('#save-status');
      await page.waitForFunction(() => /^(Saved as|Could not save)/.test(document.querySelector('#save-status').textContent));
      const text = await status.textContent();
      const file = /^Saved as (.+) in the “Saved Answers” folder beside Tolvaran$/.exec(text)?.[1];
      assert.ok(file, text);
      const saved = join(server.folder, 'Saved Answers', file);
      assert.ok(existsSync(saved));
      assert.match(await status.getAttribute('title'), new RegExp(file.replace(/[.*+?^${}()|[\]\\]/g, '\\$&') + '$'));
      assert.match(readFileSync(saved, 'utf8'), /ginger/i);
    });
  });

  test('settings save a valid endpoint port and refuse a bad one in the page', async () => {
    await withPage({}, async (page) => {
      const posts = [];
      page.on('request', (request) => {
        if (request.method() === 'POST' && request.url().endsWith('/api/settings')) posts.push(request.postDataJSON());
      });
      await page.goto(`${server.base}/`);
      await page.locator('#settings-btn').click();
      // The program's settings arrive after the window opens and replace what it shows.
      await page.locator('#settings-window[open][data-state="ready"]').waitFor();
      const port = page.locator('#set-api-port');
      await page.waitForFunction((p) => document.querySelector('#set-api-port').value === p, String(server.apiPort));
      if (!(await page.locator('#set-api-enabled').isChecked())) await page.locator('#set-api-enabled').check();
      const status = page.locator('#settings-status');

      for (const [typed, message] of [
        ['80', 'The port must be a whole number from 1024 to 65535.'],
        ['65536', 'The port must be a whole number from 1024 to 65535.'],
        [String(server.webPort), `Port ${server.webPort} is the one this page uses. Choose a different port.`],
      ]) {
        await port.fill(typed);
        await page.locator('#settings-save').click();
        assert.equal(await status.textContent(), message, typed);
        assert.equal(await status.getAttribute('data-kind'), 'error');
        assert.equal(await page.evaluate(() => document.activeElement.id), 'set-api-port');
      }
      assert.equal(posts.length, 0, 'a refused port is never sent');

      const newPort = await freePortOtherThan(server.webPort, server.apiPort);
      await port.fill(String(newPort));
      await page.locator('#settings-save').click();
      await page.waitForFunction(() => document.querySelector('#settings-status').textContent.startsWith('Saved'));
      assert.equal(await status.textContent(),
        'Saved. Close and start Tolvaran again for the endpoint change to take effect.');
      assert.equal(await page.locator('#settings-cancel').textContent(), 'Close');
      assert.equal(posts.length, 1);
      assert.equal(posts[0].api_port, newPort);
      assert.match(server.configText(), new RegExp(`api_port\\W+${newPort}\\b`));
    });
  });

  test('Modules & updates says that --no-update-check switched the checks off for this run', async () => {
    await withPage({}, async (page) => {
      await page.goto(`${server.base}/`);
      await page.locator('#modules-btn').click();
      await page.waitForFunction(() => /switched off/.test(document.querySelector('#program-status')?.textContent ?? ''));
      const window = await page.locator('#modules-body').textContent();
      for (const line of [
        'Checking for a newer version is switched off for this run by --no-update-check.',
        'Checking for new modules is switched off for this run by --no-update-check. Modules are listed at',
        'Every update check is switched off for this run by --no-update-check. They can be switched on in Settings',
      ]) assert.ok(window.includes(line), `"${line}" in:\n${window}`);
      assert.doesNotMatch(window, /switched off in Settings/);
    });
  });

  test('About shows the loaded modules, their facts and the version, and closes', async () => {
    const modules = (await (await fetch(`${server.base}/api/modules`)).json()).modules;
    const facts = modules.reduce((sum, m) => sum + m.facts, 0);
    await withPage({}, async (page) => {
      await page.goto(`${server.base}/`);
      await page.locator('#module-bar').waitFor();
      await page.locator('#about-btn').click();
      await page.locator('#about-window[open]').waitFor();
      // The figures fill in once the page has read the module list.
      await page.waitForFunction((n) => document.querySelector('#about-modules').textContent === n, String(modules.length));
      assert.equal(await page.locator('#about-facts').textContent(), facts.toLocaleString('en-US'));
      assert.match(await page.locator('#about-version').textContent(), /^\d+\.\d+\.\d+/);
      assert.match(await page.locator('#about-body').textContent(), /Nothing you type is sent anywhere/);
      await page.locator('#about-close').click();
      await page.waitForFunction(() => !document.querySelector('#about-window').open);
    });
  });

  // The page, its settings and from there the agent window, once the settings have loaded.
  async function openAgentWindow(page) {
    await page.goto(`${server.base}/`);
    await page.locator('#settings-btn').click();
    await page.locator('#settings-window[open][data-state="ready"]').waitFor();
    await page.locator('#agent-open').click();
    await page.locator('#agent-window[open]').waitFor();
  }

  test('the agent window gives the running endpoint, whose address answers, and copies its text', async () => {
    const base = `http://127.0.0.1:${server.apiPort}/v1`;
    await withPage({ permissions: ['clipboard-read', 'clipboard-write'] }, async (page) => {
      // The window shows the saved port (another test may have saved a new one); the agent's
      // text gives the port the endpoint runs on.
      await openAgentWindow(page);
      assert.match(await page.locator('#agent-state').textContent(), new RegExp(`^The endpoint is running now at ${base}\\.`));
      const text = await page.locator('#agent-text').inputValue();
      assert.match(text, /^HOW TO USE THE TOLVARAN KNOWLEDGE BASE/);
      assert.ok(text.includes(`Base URL:  ${base}\n`), text);
      assert.ok(text.includes(`Ask:       POST ${base}/chat/completions`));
      const models = await fetch(`${base}/models`);
      assert.equal(models.status, 200, 'the address the text gives answers');

      await page.locator('#agent-copy').click();
      await page.waitForFunction(() => document.querySelector('#agent-status').textContent !== '');
      assert.equal(await page.locator('#agent-status').textContent(), 'Copied. Paste it into your AI agent.');
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()), text);
      await page.locator('#agent-close').click();
      await page.waitForFunction(() => !document.querySelector('#agent-window').open);
    });
  });

  test('the agent window gives each paragraph one line and opens at the top of its text', async () => {
    for (const viewport of [DESKTOP, PHONE]) {
      await withPage({ viewport }, async (page) => {
        await openAgentWindow(page);
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
        const box = await page.locator('#agent-text').evaluate((t) => ({
          text: t.value, scrollTop: t.scrollTop, start: t.selectionStart, end: t.selectionEnd,
          scrollHeight: t.scrollHeight, clientHeight: t.clientHeight,
        }));
        const at = `${viewport.width}x${viewport.height}`;
        assert.ok(box.scrollHeight > box.clientHeight, `${at}: the text is longer than its box`);
        assert.equal(box.scrollTop, 0, `${at}: the box opens at its top`);
        assert.deepEqual([box.start, box.end], [0, 0], `${at}: the caret is at the start`);

        // A line that goes on with a lower-case word, that is indented prose, or that follows a
        // line ending mid-sentence (other than a labelled line such as "Check:") is the
        // hard-wrapped rest of the line before it.
        const lines = box.text.split('\n');
        for (let i = 1; i < lines.length; i++) {
          const [before, line] = [lines[i - 1], lines[i]];
          if (!before.trim() || !line.trim()) continue;
          const continued = /^\s*[a-z]/.test(line) || /^\s+[A-Za-z]/.test(line) ||
            (/[a-z,;]$/.test(before) && /^[A-Za-z0-9(]/.test(line) && !/^[A-Z][A-Za-z ]*:\s/.test(line));
          assert.ok(!continued, `${at}: line ${i + 1} continues line ${i}:\n${before}\n${line}`);
        }
        // The aligned connection block and the JSON example keep their lines.
        const base = `http://127.0.0.1:${server.apiPort}/v1`;
        assert.ok(box.text.includes(`\n1. HOW TO CONNECT\nBase URL:  ${base}\nAPI key:   none needed.`), box.text);
        assert.ok(box.text.includes(`\nAsk:       POST ${base}/chat/completions\nCheck:     GET  ${base}/models   (`));
        assert.ok(box.text.includes('\n{\n  "model": "tolvaran",\n  "messages": [\n' +
          '    {"role": "user", "content": "What are the benefits of curcumin?"}\n  ]\n}\n'));
      });
    }
  });

  test('on a phone the module bar shows every chip with its name whole', async () => {
    await withPage({ viewport: PHONE }, async (page) => {
      await page.goto(`${server.base}/`);
      await page.locator('#module-chips .chip').first().waitFor();
      const bar = await page.evaluate(() => {
        const box = (r) => ({ l: r.left, t: r.top, r: r.right, b: r.bottom });
        const strip = document.querySelector('#module-chips');
        return {
          width: document.documentElement.clientWidth,
          strip: box(strip.getBoundingClientRect()),
          chips: [...strip.querySelectorAll('.chip')].map((chip) => ({
            name: chip.querySelector('.name').textContent,
            box: box(chip.getBoundingClientRect()),
            cut: chip.scrollWidth > chip.clientWidth,
            nameBoxes: [...chip.querySelector('.name').getClientRects()].map(box),
          })),
        };
      });
      assert.equal(bar.chips.length, 2);
      const inside = (a, b) => a.l >= b.l - 0.5 && a.r <= b.r + 0.5 && a.t >= b.t - 0.5 && a.b <= b.b + 0.5;
      const screen = { l: 0, t: -Infinity, r: bar.width, b: Infinity };
      for (const chip of bar.chips) {
        assert.ok(inside(chip.box, bar.strip), `the chip of "${chip.name}" lies within the strip`);
        assert.ok(inside(chip.box, screen), `the chip of "${chip.name}" lies within the window`);
        assert.equal(chip.cut, false, `nothing of the chip of "${chip.name}" is cut off`);
        assert.ok(chip.nameBoxes.length > 0);
        for (const nameBox of chip.nameBoxes) assert.ok(inside(nameBox, chip.box), `"${chip.name}" shows whole`);
      }
    });
  });

  test('an answer from another build reloads the page once for that build', async () => {
    await withPage({}, async (page) => {
      const otherBuild = 'feedc0ffee00';
      await page.route('**/api/query?**', async (route) => {
        const response = await route.fetch();
        route.fulfill({ response, json: { ...(await response.json()), build: otherBuild } });
      });
      let documents = 0;
      page.on('request', (request) => { if (request.isNavigationRequest()) documents++; });

      await page.goto(askAddress(server, GINGER));
      await answerShown(page, GINGER);
      assert.equal(documents, 2, 'the first answer from the other build reloads the page');
      assert.equal(new URL(page.url()).searchParams.get('q'), GINGER);
      assert.equal(await page.evaluate((key) => sessionStorage.getItem(key), `tolvaran-reloaded-${otherBuild}`), '1');

      await page.locator('#question').fill(WORMWOOD);
      await page.locator('#ask-btn').click();
      await answerShown(page, WORMWOOD);
      assert.equal(documents, 2, 'a later answer from the same build is shown without a reload');
    });
  });

  test('a newer question always wins over a slower answer and over a map click', async () => {
    await withPage({}, async (page) => {
      let releaseFirst;
      const firstHeld = new Promise((resolve) => { releaseFirst = resolve; });
      let firstDelivered;
      const delivered = new Promise((resolve) => { firstDelivered = resolve; });
      await page.route('**/api/query?**', async (route) => {
        if (new URL(route.request().url()).searchParams.get('q') !== GINGER) return route.continue();
        const response = await route.fetch();
        await firstHeld;
        await route.fulfill({ response });
        firstDelivered();
      });
      const asked = [];
      page.on('request', (request) => {
        if (request.url().includes('/api/query?')) asked.push(new URL(request.url()).searchParams.get('q'));
      });

      await page.goto(askAddress(server, GINGER));
      await page.locator('#answer[data-state="searching"]').waitFor();
      await page.locator('#question').fill(WORMWOOD);
      await page.locator('#question').press('Enter');
      await answerShown(page, WORMWOOD);
      releaseFirst();
      await delivered;
      await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 100)));
      assert.equal(await page.locator('#answer-question').textContent(), WORMWOOD, 'the older answer is dropped');
      assert.equal(await page.title(), `${WORMWOOD} - Tolvaran`);

      const node = page.locator('#map-svg g.map-node').first();
      const name = await node.getAttribute('data-name');
      await node.locator('circle').click();
      await page.locator('#question').fill('What is chamomile?');
      await page.locator('#question').press('Enter');
      await answerShown(page, 'What is chamomile?');
      await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 700)));
      assert.equal(await page.locator('#answer-question').textContent(), 'What is chamomile?');
      assert.ok(!asked.includes(name), `the map click on "${name}" was overtaken by the typed question`);
    });
  });

  test('a program that does not answer gets four tries, then a note that asks it again', async () => {
    await withPage({}, async (page) => {
      let tries = 0;
      await page.route('**/api/query?**', (route) => { tries++; return route.abort('connectionrefused'); });
      await page.goto(askAddress(server, GINGER));
      await page.locator('#answer[data-state="unreachable"]').waitFor();
      assert.equal(tries, 4);
      assert.equal(await page.locator('#answer-error').textContent(),
        'Cannot reach Tolvaran. The program may still be starting, or it was closed. Start it again, then retry this question.');
      await page.unroute('**/api/query?**');
      await page.locator('#retry').click();
      await answerShown(page, GINGER);
    });
  });

  test('the theme switches between light and dark, is kept, and each is photographed', async () => {
    await withPage({ colorScheme: 'light' }, async (page) => {
      const background = () => page.evaluate(() => getComputedStyle(document.body).backgroundColor);
      await page.goto(askAddress(server, GINGER));
      await answerShown(page, GINGER);
      await page.locator('#map-svg').waitFor();
      assert.equal(await page.getAttribute('html', 'data-theme'), 'light');
      assert.equal(await background(), LIGHT_BACKGROUND);
      await page.screenshot({ path: join(screenshots, 'answer-light.png') });

      await page.locator('#theme-toggle').click();
      assert.equal(await page.getAttribute('html', 'data-theme'), 'dark');
      assert.equal(await page.getAttribute('#theme-toggle', 'aria-pressed'), 'true');
      assert.equal(await page.evaluate(() => localStorage.getItem('tolvaran-theme')), 'dark');
      assert.equal(await background(), DARK_BACKGROUND);
      await page.screenshot({ path: join(screenshots, 'answer-dark.png') });

      await page.reload();
      await answerShown(page, GINGER);
      assert.equal(await background(), DARK_BACKGROUND, 'the stored theme wins over the system preference');
      await page.locator('#theme-toggle').click();
      assert.equal(await page.evaluate(() => localStorage.getItem('tolvaran-theme')), 'light');
      assert.equal(await background(), LIGHT_BACKGROUND);
    });
    console.log(`screenshots of the answer view: ${screenshots}`);
  });

  test('markup in a module is shown as text and never runs', async () => {
    const answer = await (await fetch(`${server.base}/api/query?q=${encodeURIComponent(WORMWOOD)}`)).json();
    const statement = answer.facts[0].statement;
    assert.match(statement, /<script>window\.__pwned=1<\/script>/);
    await withPage({}, async (page) => {
      await page.goto(askAddress(server, WORMWOOD));
      await answerShown(page, WORMWOOD);
      const line = page.locator('#answer-sections li.fact-line', { hasText: '<script>window.__pwned=1</script>' });
      assert.equal(await line.count(), 1);
      assert.ok(await line.isVisible());
      assert.equal(await line.locator('p.text').textContent(), statement);
      assert.equal(await line.locator('.doc-title').textContent(), answer.facts[0].documents[0].title);
      assert.equal(await line.locator('a').count(), 0, 'a javascript: address never becomes a link');
      assert.match(await page.locator('#module-chips').innerText(), /Markup <img src=x onerror="window\.__pwned=1"> Test/);
      assert.equal(await page.locator('script').count(), 2, 'only the page\'s own scripts');
      assert.equal(await page.locator('img[src="x"]').count(), 0);
      assert.equal(await page.evaluate(() => window.__pwned), undefined);
    });
  });
});

describe('a program that has stopped under an open page', () => {
  let server;
  before(async () => { server = await startProgram({ acceptTerms: true }); });
  after(() => server?.stop());

  // Resolves once nothing accepts connections on the port any more.
  async function portClosed(port) {
    const deadline = Date.now() + 60000;
    while (await fetch(`http://127.0.0.1:${port}/`).then(() => true, () => false)) {
      if (Date.now() > deadline) throw new Error(`port ${port} still accepts connections`);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }

  test('Settings, the module bar and Modules & updates say it is not running instead of what it last said', async () => {
    await withPage({}, async (page) => {
      await page.goto(askAddress(server, GINGER));
      await answerShown(page, GINGER);
      const help = page.locator('#api-enabled-help');
      await page.locator('#settings-btn').click();
      await page.waitForFunction(() => /Running now at http:/.test(document.querySelector('#api-enabled-help').textContent));
      await page.locator('#settings-cancel').click();
      await page.locator('#modules-btn').click();
      await page.locator('#modules-body .module-row[data-slug] .badge').first().waitFor();
      await page.locator('#modules-close').click();

      server.stop();
      await portClosed(server.webPort);

      await page.locator('#settings-btn').click();
      await page.waitForFunction(() => document.querySelector('#settings-status').textContent !== '');
      assert.equal(await page.locator('#settings-status').textContent(),
        'Tolvaran is not running: start it again to change its settings.');
      assert.equal(await help.textContent(), 'Lets other programs on this computer ask questions (OpenAI-compatible). Not running now.');
      await page.locator('#settings-cancel').click();

      await page.locator('#modules-btn').click();
      await page.waitForFunction(() => /not running/.test(document.querySelector('#modules-note')?.textContent ?? ''));
      assert.equal(await page.locator('#modules-body').textContent(),
        'Tolvaran is not running: start it again to see its modules and check for updates.');
      assert.equal(await page.locator('#check-now').isDisabled(), true);
      assert.equal(await page.locator('#module-chips').textContent(), 'Tolvaran is not running');
    });
  });
});

// What the concept map draws: every label's box, the centre pill and the dots, in the drawing's
// pixels, and for each topic what a user and a screen reader are given.
function mapDrawing(page) {
  return page.evaluate(() => {
    const box = (b) => ({ l: b.x, t: b.y, r: b.x + b.width, b: b.y + b.height });
    const drawing = document.querySelector('#map-svg');
    return {
      labels: [...drawing.querySelectorAll('g.map-node text')].map((text) => ({ text: text.textContent, box: box(text.getBBox()) })),
      dots: [...drawing.querySelectorAll('g.map-node circle')].map((circle) => ({
        name: circle.parentNode.dataset.name, kind: circle.parentNode.dataset.kind,
        x: circle.cx.baseVal.value, y: circle.cy.baseVal.value, r: circle.r.baseVal.value,
      })),
      pill: box(drawing.querySelector('#map-center rect').getBBox()),
      centreLabel: drawing.querySelector('#map-center text').textContent,
      hint: box(drawing.querySelector('.map-hint').getBBox()),
      leaves: [...drawing.querySelectorAll('g.map-node[data-kind="leaf"]')].map((node) => ({
        name: node.dataset.name, y: node.querySelector('circle').cy.baseVal.value, r: node.querySelector('circle').r.baseVal.value,
        label: box(node.querySelector('text').getBBox()),
      })),
      topics: [...drawing.querySelectorAll('g.map-node[data-kind="topic"]')].map((node) => ({
        name: node.dataset.name, accessibleName: node.getAttribute('aria-label'), tooltip: node.querySelector('title')?.textContent,
        circle: node.querySelector('circle') !== null, label: node.querySelector('text')?.textContent ?? null,
      })),
    };
  });
}

// The pairs of a drawn label and another label, the pill or a dot that overprint each other by
// more than half a pixel.
function overprints(drawing) {
  const cross = (a, b) => Math.min(a.r, b.r) - Math.max(a.l, b.l) > 0.5 && Math.min(a.b, b.b) - Math.max(a.t, b.t) > 0.5;
  const onDot = (a, dot) => Math.hypot(clampTo(dot.x, a.l, a.r) - dot.x, clampTo(dot.y, a.t, a.b) - dot.y) < dot.r - 0.5;
  const found = [];
  drawing.labels.forEach((label, i) => {
    for (const other of drawing.labels.slice(i + 1)) if (cross(label.box, other.box)) found.push(`"${label.text}" and "${other.text}"`);
    if (cross(label.box, drawing.pill)) found.push(`"${label.text}" and the centre`);
    if (cross(label.box, drawing.hint)) found.push(`"${label.text}" and the hint`);
    for (const dot of drawing.dots) if (onDot(label.box, dot)) found.push(`"${label.text}" and the dot of ${dot.name}`);
  });
  return found;
}

function clampTo(v, lo, hi) { return Math.min(Math.max(v, lo), hi); }

// The leaves whose label lies more than 4 pixels above or below their dot, where it reads as
// another dot's label and leaves its own dot unnamed.
function detachedLeafLabels(drawing) {
  return drawing.leaves.filter((leaf) => leaf.label.t > leaf.y + leaf.r + 4 || leaf.label.b < leaf.y - leaf.r - 4)
    .map((leaf) => leaf.name);
}

// The circles (topics and leaves) whose squares overlap the pill or another circle's square by more
// than half a pixel.
function crowdedCircles(drawing) {
  const square = (dot) => ({ l: dot.x - dot.r, t: dot.y - dot.r, r: dot.x + dot.r, b: dot.y + dot.r });
  const cross = (a, b) => Math.min(a.r, b.r) - Math.max(a.l, b.l) > 0.5 && Math.min(a.b, b.b) - Math.max(a.t, b.t) > 0.5;
  const found = [];
  drawing.dots.forEach((dot, i) => {
    if (cross(square(dot), drawing.pill)) found.push(`the ${dot.kind} ${dot.name} and the centre`);
    for (const other of drawing.dots.slice(i + 1)) {
      if (cross(square(dot), square(other))) found.push(`the ${dot.kind} ${dot.name} and the ${other.kind} ${other.name}`);
    }
  });
  return found;
}

// The centre's label: the name, cut to 25 characters and "…" when longer than 26.
function plainCentre(name) {
  const chars = Array.from(name);
  return chars.length > 26 ? chars.slice(0, 25).join('') + '…' : name;
}

// A topic's label where nothing crowds it: the name, cut to 19 characters and "…" when longer than 20.
function plainLabel(name) {
  const chars = Array.from(name);
  return chars.length > 20 ? chars.slice(0, 19).join('') + '…' : name;
}

describe('the concept map on a phone and on a desktop', () => {
  let server;
  before(async () => {
    server = await startProgramCopy({
      modules: { 'map-test.qem': mapFacts }, extraArguments: ['--accept-terms'], prefix: 'tolvaran-page-map-',
    });
  });
  after(() => server?.stop());

  // The map of `question` at `viewport`; `extraTopic` is added to the answer's graph on its way.
  async function drawnMap(viewport, question, extraTopic) {
    return withPage({ viewport }, async (page) => {
      if (extraTopic) {
        await page.route('**/api/query?**', async (route) => {
          const response = await route.fetch();
          const answer = await response.json();
          answer.graph.nodes.push(extraTopic);
          await route.fulfill({ response, json: answer });
        });
      }
      await page.goto(askAddress(server, question));
      await answerShown(page, question);
      await page.locator('#map-svg').waitFor();
      return mapDrawing(page);
    });
  }

  const ninth = {
    entity: 'husk tomato', count: 1,
    links: [{ relation: 'IS_A', object: 'ground cherry', count: 1 }, { relation: 'RELATED_TO', object: 'strawberry tomato', count: 1 }],
  };
  const cases = [[TOMATO, null, 8], [GINGER, null, 8], [TOMATO, ninth, 9]];

  test('no drawn label overprints another label, the centre or a dot; a label cut or left out keeps its topic', async () => {
    for (const viewport of [PHONE, DESKTOP]) {
      for (const [question, extraTopic, topics] of cases) {
        const at = `${question} with ${topics} topics at ${viewport.width}x${viewport.height}`;
        const drawing = await drawnMap(viewport, question, extraTopic);
        assert.equal(drawing.topics.length, topics, at);
        assert.deepEqual(overprints(drawing), [], at);
        assert.deepEqual(detachedLeafLabels(drawing), [], at);
        for (const topic of drawing.topics) {
          assert.ok(topic.circle, `${at}: ${topic.name} keeps its circle`);
          assert.equal(topic.accessibleName, `Explore ${topic.name}`, at);
          assert.equal(topic.tooltip, `Explore ${topic.name}`, at);
          if (topic.label !== null && topic.label !== plainLabel(topic.name)) {
            assert.ok(topic.label.endsWith('…') && topic.name.startsWith(topic.label.slice(0, -1)),
              `${at}: "${topic.label}" is "${topic.name}" cut short`);
          }
        }
        assert.equal(drawing.topics[0].label, plainLabel(drawing.topics[0].name), `${at}: the first topic keeps its label`);
        // Nine topics is more than an answer draws: there two long names side by side may share the room.
        if (viewport === DESKTOP && !extraTopic) {
          assert.deepEqual(drawing.topics.map((t) => t.label), drawing.topics.map((t) => plainLabel(t.name)),
            `${at}: every topic has its label as before`);
        }
      }
    }
  });

  test('every topic circle lies clear of the centre and of every other circle, whatever the centre name', async () => {
    const centres = [[TOMATO, 'tomato'], [GINGER, 'ginger'], [CHAMOMILE, 'chamomile'], [`What is ${LONG_NAME}?`, LONG_NAME]];
    for (const viewport of [PHONE, DESKTOP]) {
      for (const [question, centre] of centres) {
        const at = `${question} at ${viewport.width}x${viewport.height}`;
        const drawing = await drawnMap(viewport, question);
        assert.equal(drawing.centreLabel, plainCentre(centre), at);
        assert.equal(drawing.topics.length, 8, at);
        assert.deepEqual(crowdedCircles(drawing), [], at);
        assert.deepEqual(overprints(drawing), [], at);
        assert.deepEqual(detachedLeafLabels(drawing), [], at);
        assert.equal(drawing.topics.filter((topic) => topic.label !== null).length >= 6, true, `${at}: most topics keep a label`);
      }
    }
  });
});
