// Each npm package tarball in web/vendor/ is the one package-lock.json pins:
// its SHA-512, as npm writes it ("sha512-" and base64), is the lock file's
// integrity.
//   node check_integrity.mjs package-lock.json <name>=<tarball>...
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';

const [lockFile, ...pairs] = process.argv.slice(2);
const lock = JSON.parse(readFileSync(lockFile, 'utf8'));
let failed = false;
for (const pair of pairs) {
  const at = pair.indexOf('=', 1);
  const name = pair.slice(0, at);
  const tarball = pair.slice(at + 1);
  const pinned = lock.packages?.[`node_modules/${name}`]?.integrity;
  const actual = 'sha512-' + createHash('sha512').update(readFileSync(tarball)).digest('base64');
  if (pinned !== actual) {
    console.error(`${tarball} is not the ${name} that ${lockFile} pins: ${actual}, not ${pinned}`);
    failed = true;
  }
}
process.exit(failed ? 1 : 0);
