// The page's scripts run in a browser; the checks, the benchmark and the screens' tools in node.
// `npm run lint` lints every script of the tree with this configuration, from the tree's top
// (eslint --config web/eslint.config.mjs .), the builds' copies of the page left out.
import js from "@eslint/js";
import globals from "globals";

export default [
    { ignores: ["build/"] },
    js.configs.recommended,
    { files: ["**/*.js"], languageOptions: { globals: globals.browser } },
    { files: ["**/sw.js"], languageOptions: { globals: globals.serviceworker } },
    { files: ["**/*.mjs"], languageOptions: { globals: globals.node } },
    // The browser checks hand functions to the page, which run there.
    {
        files: ["**/check.mjs", "**/devices.mjs", "**/compile-check.mjs"],
        languageOptions: { globals: { ...globals.node, ...globals.browser } },
    },
];
