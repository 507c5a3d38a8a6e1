// The real program for the Node.js tests: a copy in a folder of its own (config.md and
// "Saved Answers" go beside it) with modules built by qem-build, serving on free loopback ports.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, copyFileSync, rmSync, readFileSync, existsSync } from 'node:fs';
import { createServer, connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const program = process.env.TOLVARAN_PROGRAM;
const moduleBuilder = process.env.TOLVARAN_QEM_BUILD;
const signingKey = process.env.TOLVARAN_SIGNING_KEY;

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

export async function freePortOtherThan(...taken) {
  for (;;) {
    const port = await freePort();
    if (!taken.includes(port)) return port;
  }
}

function accepts(port) {
  return new Promise((resolve) => {
    const socket = connect(port, '127.0.0.1');
    socket.once('connect', () => { socket.destroy(); resolve(true); });
    socket.once('error', () => resolve(false));
  });
}

async function waitForPort(port, child) {
  for (let i = 0; i < 500; i++) {
    if (child.exitCode !== null) throw new Error(`the server ended with ${child.exitCode}`);
    if (await accepts(port)) return;
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  throw new Error('the server did not start listening');
}

// `modules` maps module file names to description files; `extraArguments` follow the ports.
// Update checks are off unless `updateUrl` names a manifest (for programs and modules alike).
// Builds one signed module file from a description file.
export function buildModule(description, target) {
  execFileSync(moduleBuilder, [description, target, '--sign', signingKey]);
}

export async function startProgram({ modules, extraArguments = [], prefix = 'tolvaran-test-', updateUrl }) {
  const folder = mkdtempSync(join(tmpdir(), prefix));
  copyFileSync(program, join(folder, 'tolvaran'));
  for (const [name, description] of Object.entries(modules))
    execFileSync(moduleBuilder, [description, join(folder, name), '--sign', signingKey]);
  const webPort = await freePort();
  const apiPort = await freePortOtherThan(webPort);
  const updates = updateUrl ? ['--update-url', updateUrl, '--modules-url', updateUrl] : ['--no-update-check'];
  const args = ['--no-open', ...updates, '--web-port', String(webPort), '--api-port', String(apiPort),
    ...extraArguments];
  const child = spawn(join(folder, 'tolvaran'), args,
    { env: { ...process.env, TOLVARAN_NO_HANDOFF: '1' }, stdio: ['ignore', 'ignore', 'inherit'] });
  await waitForPort(webPort, child);
  await waitForPort(apiPort, child);
  return {
    folder, webPort, apiPort,
    base: `http://127.0.0.1:${webPort}`,
    configText: () => (existsSync(join(folder, 'config.md')) ? readFileSync(join(folder, 'config.md'), 'utf8') : ''),
    stop() {
      child.kill('SIGTERM');
      rmSync(folder, { recursive: true, force: true });
    },
  };
}
