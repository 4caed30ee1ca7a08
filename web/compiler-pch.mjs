// Compiles the page compiler's precompiled header (compiler.js's PCH), for the page's build:
//   node compiler-pch.mjs NODE_MODULES FLAGS.json HEADER OUTPUT
// with @yowasp/clang from NODE_MODULES, the flags of FLAGS.json, the header HEADER, into OUTPUT.
import { readFileSync, renameSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { PCH, pchArguments } from "./compiler.js";

const [modules, flagsFile, header, output] = process.argv.slice(2);
const clang = await import(pathToFileURL(join(modules, "@yowasp/clang/gen/bundle.js")).href);
const flags = JSON.parse(readFileSync(flagsFile, "utf8"));
// Loaded first, quietly: a compile that loads it prints its progress.
await clang.runClang(null, {}, { fetchProgress: () => {} });
const files = await clang.runClang(pchArguments(flags), { [PCH.header]: readFileSync(header) }, { decodeASCII: false });
writeFileSync(`${output}.new`, files[PCH.file]);
renameSync(`${output}.new`, output);
