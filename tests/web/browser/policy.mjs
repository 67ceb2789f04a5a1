// The page's Content-Security-Policy: nothing from anywhere; of scripts,
// its own inline ones alone, each named by its hash, and its WebAssembly.
// As written in the page, and in force in every engine.
import { createHash } from "node:crypto";
import { pageSource, fail, refusedHost } from "./lib.mjs";

// The Content-Security-Policy the page carries: nothing from anywhere; of
// scripts, its own inline ones alone, each named by its hash, and its
// WebAssembly; inline styles, data: images, and data: connections at most.
export function checkPolicy() {
  const tag = pageSource.match(/<meta http-equiv="Content-Security-Policy" content="([^"]*)">/);
  if (!tag)
    return fail("the page carries no Content-Security-Policy");
  const directives = new Map(tag[1].split(";").map((d) => d.trim().split(/\s+/)).filter((d) => d[0])
    .map(([name, ...sources]) => [name, sources]));
  const scripts = [...pageSource.matchAll(/<script>([\s\S]*?)<\/script>/g)]
    .map(([, text]) => `'sha256-${createHash("sha256").update(text, "utf8").digest("base64")}'`);
  const allowed = {
    "default-src": ["'none'"],
    "script-src": [...scripts, "'wasm-unsafe-eval'"],
    "style-src": ["'unsafe-inline'"],
    "img-src": ["data:"],
    "connect-src": ["data:"],
    "form-action": ["'none'"],
    "base-uri": ["'none'"],
  };
  for (const name of ["form-action", "base-uri"])
    if (JSON.stringify(directives.get(name)) !== JSON.stringify(["'none'"]))
      fail(`the policy's ${name} is ${directives.get(name)}, not 'none'`);
  if (JSON.stringify(directives.get("default-src")) !== JSON.stringify(["'none'"]))
    fail(`the policy's default-src is ${directives.get("default-src")}, not 'none'`);
  for (const [name, sources] of directives) {
    const wrong = sources.filter((source) => !(allowed[name] ?? []).includes(source));
    if (wrong.length)
      fail(`the policy allows ${wrong.join(" ")} in ${name}`);
  }
  const unnamed = scripts.filter((hash) => !(directives.get("script-src") ?? []).includes(hash));
  if (scripts.length < 3 || unnamed.length)
    fail(`of the page's ${scripts.length} scripts, the policy does not name ${unnamed.length}`);
  if (tag.index > pageSource.indexOf("<script") || tag.index > pageSource.indexOf("<style"))
    fail("the policy comes after a script or a style");
}

// In the page: whether the policy is in force: a request to a host is refused.
function hostRefused(host) {
  return new Promise((answered) => {
    document.addEventListener("securitypolicyviolation", (event) => answered(event.effectiveDirective || event.violatedDirective));
    fetch(host).catch(() => {});
    setTimeout(() => answered(null), 3000);
  });
}

// In the page: whether an inline script that is not the page's own runs.
function injectScript() {
  window.injected = false;
  const script = document.createElement("script");
  script.textContent = "window.injected = true;";
  document.body.append(script);
  return new Promise((ran) => setTimeout(() => ran(window.injected), 200));
}

// In the page: which directive refuses a form sent, and a <base> put in.
export function formAndBaseRefused(host) {
  const refusals = [];
  document.addEventListener("securitypolicyviolation", (event) => refusals.push(event.effectiveDirective));
  const base = document.createElement("base");
  base.href = host;
  document.head.append(base);
  const form = document.createElement("form");
  form.action = host;
  document.body.append(form);
  form.requestSubmit();
  return new Promise((answered) => setTimeout(() => answered(refusals.sort()), 500));
}

export async function policyChecks(engine) {
  {
    const tab = await engine.open();
    const directive = await tab.evaluate(hostRefused, refusedHost);
    if (directive !== "connect-src")
      fail(`a request to a host is not refused by the page's policy (${directive})`);
    if (await tab.evaluate(injectScript))
      fail("an inline script put into the page ran");
    await tab.close();
  }
}
