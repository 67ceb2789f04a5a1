// The page's own xterm.js under node: the tarball in web/vendor of the
// version web/package.json pins, its lib/xterm.js run in a context of its
// own with the little of a browser it asks for before it is opened. A
// terminal that is never opened parses, keeps its buffer and calls its
// write callbacks as in a page; it draws nothing. Its clock (Date.now,
// which xterm.js reads to end a write task after 12 ms) is the test's.
import { readFileSync } from "node:fs";
import { gunzipSync } from "node:zlib";
import vm from "node:vm";

const web = new URL("../../../web/", import.meta.url);

// One file of a tar archive (ustar names: prefix and name).
function fileIn(tar, wanted) {
  const field = (header, from, length) => new TextDecoder().decode(header.subarray(from, from + length)).replace(/\0[^]*$/, "");
  for (let at = 0; at + 512 <= tar.length;) {
    const header = tar.subarray(at, at + 512);
    if (header.every((byte) => byte === 0))
      break;
    const name = [field(header, 345, 155), field(header, 0, 100)].filter(Boolean).join("/");
    const size = parseInt(field(header, 124, 12).trim() || "0", 8);
    if (name === wanted)
      return tar.subarray(at + 512, at + 512 + size);
    at += 512 + Math.ceil(size / 512) * 512;
  }
  throw new Error(`no ${wanted} in the vendored xterm.js tarball`);
}

let source = null;
export function loadXterm() {
  if (!source) {
    const version = JSON.parse(readFileSync(new URL("package.json", web), "utf8")).dependencies["@xterm/xterm"];
    const tarball = new URL(`vendor/xterm-xterm-${version}.tgz`, web);
    source = new TextDecoder().decode(fileIn(gunzipSync(readFileSync(tarball)), "package/lib/xterm.js"));
  }
  const clock = { now: 0 };
  const context = { setTimeout, clearTimeout, queueMicrotask, console, TextDecoder, TextEncoder, performance,
    navigator: { userAgent: "node", platform: "node" }, clock };
  context.self = context.window = context;
  vm.createContext(context);
  vm.runInContext(source, context);
  vm.runInContext("Date.now = () => clock.now;", context);
  return { Terminal: context.Terminal, clock };
}

// The logical lines of a terminal's buffer (its wrapped rows joined), the
// scrollback's included, above the cursor's row, or up to it and with it;
// without their trailing blanks.
export function logicalLines(buffer, { withCursor = false } = {}) {
  const lines = [];
  for (let y = 0; y < buffer.baseY + buffer.cursorY + (withCursor ? 1 : 0); y++) {
    const row = buffer.getLine(y);
    if (row.isWrapped)
      lines[lines.length - 1] += row.translateToString(true);
    else
      lines.push(row.translateToString(true));
  }
  return lines.map((text) => text.trimEnd());
}
