// WebKit's MiniBrowser, driven through W3C WebDriver: WebKitWebDriver starts
// it under Xvfb (it has no headless mode), and WebDriver is a few HTTP
// calls. Shared by the browser checks (lib.mjs) and the cost harness
// (cost.mjs), which build their tabs on it.
import { spawn } from "node:child_process";
import { createServer } from "node:net";

const sleep = (ms) => new Promise((wait) => setTimeout(wait, ms));

// A WebDriver session in a fresh MiniBrowser: `call` for any command,
// `session(path)` for the session's own, `evaluate` to run a function in the
// page and await what it returns, and `close`. Its processes descend from
// `pid`.
export async function startWebKit() {
  const port = await new Promise((found) => {
    const server = createServer();
    server.listen(0, "127.0.0.1", () => { const { port } = server.address(); server.close(() => found(port)); });
  });
  const driver = spawn("xvfb-run", ["-a", "-s", "-screen 0 1600x1200x24", "WebKitWebDriver", `--port=${port}`],
    { detached: true, stdio: ["ignore", "ignore", "inherit"] });
  const base = `http://127.0.0.1:${port}`;
  async function call(method, path, body) {
    const response = await fetch(base + path, {
      method,
      headers: { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const { value } = await response.json();
    if (value?.error)
      throw new Error(`WebDriver ${method} ${path}: ${value.error}: ${value.message}`);
    return value;
  }
  for (let tries = 0; ; tries++) {
    try {
      if ((await call("GET", "/status")).ready)
        break;
    } catch (error) {
      if (tries > 100)
        throw error;
    }
    await sleep(100);
  }
  const { sessionId } = await call("POST", "/session", {
    capabilities: {
      alwaysMatch: {
        "webkitgtk:browserOptions": {
          binary: process.env.WEBKIT_MINIBROWSER || "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser",
          args: ["--automation"],
        },
      },
    },
  });
  const session = (path) => `/session/${sessionId}${path}`;
  async function evaluate(fn, ...args) {
    const script = `const done = arguments[arguments.length - 1];
      Promise.resolve((${fn}).apply(null, Array.prototype.slice.call(arguments, 0, -1)))
        .then((value) => done({ value }), (error) => done({ error: String(error) }));`;
    const result = await call("POST", session("/execute/async"), { script, args });
    if (result?.error)
      throw new Error(`in the page: ${result.error}`);
    return result?.value;
  }
  return {
    call,
    session,
    evaluate,
    pid: driver.pid,
    async close() {
      await call("DELETE", session("")).catch(() => {});
      try {
        process.kill(-driver.pid);
      } catch {
        // already gone
      }
    },
  };
}
