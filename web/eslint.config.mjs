// The page's scripts run in a browser; the checks, the benchmark and the screens' tools in node.
import js from "@eslint/js";
import globals from "globals";

export default [
    { ignores: ["node_modules/"] },
    js.configs.recommended,
    { files: ["**/*.js"], languageOptions: { globals: globals.browser } },
    { files: ["**/*.mjs"], languageOptions: { globals: globals.node } },
    // The browser check's functions that it hands to the page run there.
    { files: ["check.mjs"], languageOptions: { globals: { ...globals.node, ...globals.browser } } },
];
