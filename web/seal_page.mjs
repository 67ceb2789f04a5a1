// Names each of the page's inline scripts in its Content-Security-Policy by
// its SHA-256, in place of 'unsafe-inline', so that these scripts alone run
// there, whatever else might find its way into the page.
//
//   node seal_page.mjs downunder.html
import { createHash } from "node:crypto";
import { readFileSync, writeFileSync } from "node:fs";

const [path] = process.argv.slice(2);
const page = readFileSync(path, "utf8");
// A script's text ends at the first </script>, as the HTML parser ends it.
const hashes = [...page.matchAll(/<script>([\s\S]*?)<\/script>/g)]
  .map(([, text]) => `'sha256-${createHash("sha256").update(text, "utf8").digest("base64")}'`);
const unsealed = "script-src 'unsafe-inline'";
if (!hashes.length || page.split(unsealed).length !== 2) {
  console.error(`seal_page.mjs: ${path}: no scripts, or not one "${unsealed}" to replace`);
  process.exit(1);
}
writeFileSync(path, page.replace(unsealed, `script-src ${[...new Set(hashes)].join(" ")}`));
